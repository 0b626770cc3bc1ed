#include "core/projectfile.h"

#include "core/inifile.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

const QString SectionFiles = QStringLiteral("Subtitle files");
const QString SectionMovie = QStringLiteral("Movie file");
const QString SectionOther = QStringLiteral("Other");

} // namespace

bool TQVProjectFile::ReadProject(QString* error)
{
    if (FFileName.isEmpty() || !QFileInfo(FFileName).isFile())
        return true;
    TQVIniFile ini;
    if (!ini.LoadFromFile(FFileName, error))
        return false;
    FOriginal = ini.ReadRawString(SectionFiles, QStringLiteral("Original"));
    FTranslation = ini.ReadRawString(SectionFiles, QStringLiteral("Translated"));
    FMovieFile = ini.ReadRawString(SectionMovie, QStringLiteral("Movie"));
    FMoviePos = ini.ReadInteger(SectionMovie, QStringLiteral("Position"), 0);
    FFocusedNode = ini.ReadInteger(SectionOther, QStringLiteral("Focused node"), -1);
    return true;
}

bool TQVProjectFile::SaveProject(QString* error)
{
    if (FFileName.isEmpty())
        return true;
    for (const QString* path : {&FOriginal, &FTranslation, &FMovieFile})
        if (path->contains(u'\r') || path->contains(u'\n')) {
            if (error)
                *error = QCoreApplication::translate("TQVProjectFile", "The path \"%1\" holds a line break and cannot be stored in a project file.")
                             .arg(*path);
            return false;
        }
    TQVIniFile ini;
    if (QFileInfo::exists(FFileName) && !ini.LoadFromFile(FFileName, error))
        return false;
    ini.SetWriteBOM(true);
    ini.SetLineBreak(QStringLiteral("\n"));
    ini.WriteString(SectionFiles, QStringLiteral("Original"), FOriginal);
    ini.WriteString(SectionFiles, QStringLiteral("Translated"), FTranslation);
    ini.WriteString(SectionMovie, QStringLiteral("Movie"), FMovieFile);
    ini.WriteInteger(SectionMovie, QStringLiteral("Position"), FMoviePos);
    ini.WriteInteger(SectionOther, QStringLiteral("Focused node"), FFocusedNode);
    return ini.SaveToFile(FFileName, error);
}
