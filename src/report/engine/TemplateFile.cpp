#include "report/engine/TemplateFile.h"

namespace TemplateFile {

QString Error::message() const
{
    return reason;
}

ReadResult read(const QString& path)
{
    return parse({}, path);
}

ReadResult parse(const QByteArray&, const QString& fileName)
{
    return {std::nullopt, Error {fileName, 0, 0, QStringLiteral("není hotové")}};
}

QByteArray serialize(const TemplateNode&)
{
    return {};
}

QString write(const TemplateNode&, const QString& path)
{
    return path;
}

}
