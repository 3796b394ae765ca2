#pragma once

#include <array>

// One of the nine document categories of an order. Its type code is what the database stores;
// the names of its buttons are what the documents window and its users go by.
struct DocumentSlot {
    int type;
    const char* name;
    const char* viewButton;
    const char* scanButton;
    const char* deleteButton;
    const char* historyButton;
};

inline constexpr std::array<DocumentSlot, 9> kDocumentSlots {{
    {81, "Nabídka", "suiButton1", "suiButton3", "suiButton12", "historie81"},
    {82, "Objednávka", "suiButton4", "suiButton5", "suiButton13", "historie82"},
    {83, "DL", "suiButton6", "suiButton7", "suiButton14", "historie83"},
    {84, "Faktura", "suiButton8", "suiButton9", "suiButton17", "historie84"},
    {85, "Vyjadřovačky", "suiButton10", "suiButton11", "suiButton18", "historie85"},
    {86, "Dokumentace", "suiButton15", "suiButton16", "suiButton19", "historie86"},
    {87, "Další 1", "suiButton21", "suiButton22", "suiButton27", "historie87"},
    {88, "Další 2", "suiButton23", "suiButton24", "suiButton28", "historie88"},
    {89, "Další 3", "suiButton25", "suiButton26", "suiButton29", "historie89"},
}};

inline constexpr bool isDocumentType(long long type)
{
    return type >= kDocumentSlots.front().type && type <= kDocumentSlots.back().type;
}
