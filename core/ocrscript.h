#pragma once
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class TPcreRegex;

// How a rule of an OCR correction script matches.
enum TQVOCRMethod { rmNone, rmWord, rmLine, rmBegin, rmEnd };

struct TQVOCRItem {
    QString Find;
    QString ReplaceBy;
    bool UseRE = true;
    TQVOCRMethod Method = rmNone;
    // Compiled once when the script is read; set only for regular-expression rules.
    std::shared_ptr<const TPcreRegex> Regex;
};

using TQVOCRList = QList<TQVOCRItem>;

// Find-and-replace rules for typical character-recognition misreadings, read from an ".ocr" XML file.
// Reading never fails loudly: a script that cannot be read has fewer or no rules, and a rule that
// cannot work (empty find text, malformed pattern) is dropped and logged.
class TQVOCRScript {
public:
    explicit TQVOCRScript(const QString& fileName = QString());
    virtual ~TQVOCRScript();
    TQVOCRScript(const TQVOCRScript&) = delete;
    TQVOCRScript& operator=(const TQVOCRScript&) = delete;

    // False when the file could not be read as a script; the rules read before a failure stay.
    bool Parse(const QString& fileName);
    QString Fix(const QString& text) const;
    bool HasErrors(const QString& text) const;

    const TQVOCRList& OCR() const { return FOCRList; }
    // The find texts of the rules the last Parse dropped, so a caller can say which ones.
    const QStringList& DroppedRules() const { return FDropped; }

private:
    TQVOCRList FOCRList;
    QStringList FDropped;
};
