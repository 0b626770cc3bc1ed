#pragma once
// The main window's subtitle database actions: import a subtitle from it, export the document to it.
class TfrmMain;

void ConnectDatabaseActions(TfrmMain* window);
