/*
 * Writes a temporary SANE configuration and points SANE_CONFIG_DIR at it for the object's
 * lifetime.
 */
#include "SaneTestConfig.h"

#include <QFile>

namespace {
void write(const QString& path, const QByteArray& content)
{
    QFile file(path);
    // Any failure to write aborts the test run.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
}
}

SaneTestConfig::SaneTestConfig(int devices, const QByteArray& moreSettings)
{
    // An empty dll.conf loads no backend, so SANE finds no device.
    write(m_dir.filePath(QStringLiteral("dll.conf")), devices > 0 ? "test\n" : "");
    // Without devices there is no test.conf: the test backend cannot take a count of 0.
    if (devices > 0)
        write(m_dir.filePath(QStringLiteral("test.conf")),
            QByteArrayLiteral("number_of_devices ") + QByteArray::number(devices)
                + "\nresolution 150\ngeometry_max 297\nbr_x 210\nbr_y 297\n" + moreSettings);
    m_env.emplace("SANE_CONFIG_DIR", m_dir.path().toUtf8());
}
