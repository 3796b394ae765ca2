#pragma once

#include "ScopedEnv.h"

#include <QTemporaryDir>

#include <optional>

// A SANE configuration folder that offers SANE's test devices (A4 flatbeds, 150 dpi) or, with
// devices 0, no device at all; it is SANE's configuration while the object lives. SANE reads
// its configuration only at its first start in a process: make this before anything starts SANE.
// Further lines of the test backend's configuration override the defaults (a value with blanks in
// quotes: test-picture "Color pattern").
class SaneTestConfig {
public:
    explicit SaneTestConfig(int devices = 1, const QByteArray& moreSettings = {});

    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    std::optional<ScopedEnv> m_env;
};
