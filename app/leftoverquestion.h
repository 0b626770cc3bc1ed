#pragma once
// Before a file is opened: a newer complete text that a stopped save left beside it is never passed
// over in silence; the user opens it, keeps the file as it is, or deletes the leftover.
#include <QString>

class QWidget;

void OfferLeftoverSave(QWidget* parent, const QString& fileName);
