#pragma once
// The program's multi-line text box. Qt 6.4.2's paste dies on data that holds no format at all, which
// is what X11 gives for an empty clipboard or primary selection (a fresh session, a middle click with
// nothing selected anywhere): such a paste inserts nothing and says nothing. Every form uses this
// class for its editable text boxes.
#include <QPlainTextEdit>

class QMimeData;

class TMemo : public QPlainTextEdit
{
public:
    explicit TMemo(QWidget* parent = nullptr);

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
};

// Whether pasted or dropped data holds anything at all.
bool MimeDataHoldsData(const QMimeData* source);
