/*
 * Points AppDir at a temporary folder, and restores it and the current directory on destruction.
 */
#include "TempAppDir.h"

#include "common/AppDir.h"

#include <QDir>

TempAppDir::TempAppDir()
    : m_currentDirectory(QDir::currentPath())
{
    AppDir::setOverride(m_dir.path());
}

TempAppDir::~TempAppDir()
{
    AppDir::setOverride({});
    QDir::setCurrent(m_currentDirectory);
}
