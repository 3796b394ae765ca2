/*
 * A Pipeline end that writes each chunk straight into an open Qt file and reports a short write or
 * a failed flush as std::runtime_error carrying the file's error text.
 */
#include "documents/pagepdf/FilePipeline.h"

#include <QFileDevice>

#include <stdexcept>

// No next pipeline: the file is the end of the chain.
FilePipeline::FilePipeline(QFileDevice& file, const char* identifier)
    : Pipeline(identifier, nullptr)
    , m_file(file)
{
}

void FilePipeline::write(const unsigned char* data, size_t length)
{
    // Writing fewer bytes than given counts as a failure, so a full disk is not mistaken for
    // success.
    if (m_file.write(reinterpret_cast<const char*>(data), qint64(length)) != qint64(length))
        throw std::runtime_error(m_file.errorString().toStdString());
}

void FilePipeline::finish()
{
    if (!m_file.flush())
        throw std::runtime_error(m_file.errorString().toStdString());
}
