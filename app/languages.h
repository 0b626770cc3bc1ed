#pragma once
// Interface language files: XML with sections of keys whose texts replace the windows' English texts.
#include <QHash>
#include <QString>
#include <QStringList>

#include <pugixml.hpp>

class QMainWindow;
class TSubtitleGridModel;

class TLanguage
{
public:
    explicit TLanguage(const QString& fileName);

    const QString& FileName() const { return FFileName; }
    bool Ready() const { return FReady; }

    // The first element named nodeText (depth-first), then its first direct child named childText
    // when given and present. Returns whether a parent is set.
    bool SetNodeParent(const QString& nodeText, const QString& childText);
    // The trimmed text of the parent's first direct child named nodeText, else the default.
    QString ReadChildText(const QString& nodeText, const QString& defaultText) const;

private:
    QString FFileName;
    bool FReady = false;
    pugi::xml_document FXmlDoc;
    pugi::xml_node FParent;
    // The elements found by name so far: the document does not change, and every key of a loader
    // looks for the same few sections again.
    QHash<QString, pugi::xml_node> FFound;
};

// Applies the language file to the main window's actions, menus and grid headers; with no file the
// English texts stay. Every action's tooltip becomes its text either way. Qt's own texts (file
// dialogs, standard buttons and menus) follow the file's language through Qt's translations. Returns
// the keys whose target the window lacks ("Section/Key -> target"), each also logged.
QStringList ReadLanguageForMain(QMainWindow* window, TSubtitleGridModel* grid, const QString& fileName);
// Installs Qt's own translations for a culture code ("es-ES") in place of those installed before; an
// empty code or one Qt has no translation for leaves Qt's texts English.
void InstallQtTranslations(const QString& language);
// Shows the current shift setting in the shift actions' texts.
void RefreshShiftCaptions(QMainWindow* window);

// A text of the current interface language that the program reads when it builds a message: the key
// in section `section` of "Language", else the English text. The file is read again only when the
// language or the file changes.
QString LanguageText(const char* section, const char* key, const QString& english);
