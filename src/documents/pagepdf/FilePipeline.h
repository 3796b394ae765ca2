#pragma once

#include <qpdf/Pipeline.hh>

class QFileDevice;

// Where QPDFWriter writes a PDF: into a file, every write checked. QPDFWriter's own file output
// ignores a failing flush, so a full disk could pass unnoticed. For this library's own use.
class FilePipeline : public Pipeline {
public:
    FilePipeline(QFileDevice& file, const char* identifier);

    void write(const unsigned char* data, size_t length) override;
    void finish() override;

private:
    QFileDevice& m_file;
};
