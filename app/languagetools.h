#pragma once
// The main window's language tools: the spell checker's life, the memo popup's suggestions, and
// the actions that open the texts, spell-check and style and actor dialogs.
class TfrmMain;

void InitializeSpellChecker(TfrmMain* window);
void FinalizeSpellChecker();
// The settings' dictionary, once the settings file is read: the checker's language and the menu's tick.
void ApplyDictionarySetting(TfrmMain* window);
void ConnectLanguageToolActions(TfrmMain* window);
