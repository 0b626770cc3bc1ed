#pragma once
// Menu mnemonics for the window's menus: texts that have none (the built-in captions and most
// language files carry none) get the first free letter of their menu, word starts first.
class QMenuBar;
class QString;

void AssignMenuMnemonics(QMenuBar* bar);
// The text with a mnemonic on a letter not in `used` (lower case), which receives it; unchanged
// when it has one already or no letter is free.
QString WithMnemonic(const QString& text, QString& used);
