#pragma once
// The main window's language tools: the spell checker's life, the memo popup's suggestions, and
// the actions that open the texts, spell-check and style and actor dialogs.
class TfrmMain;

// The checker in the settings' language (made once the settings file is read), its memo popup
// suggestions and the dictionary menu.
void InitializeSpellChecker(TfrmMain* window);
void FinalizeSpellChecker();
void ConnectLanguageToolActions(TfrmMain* window);
