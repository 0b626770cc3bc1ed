#pragma once
// The main window's actions that open the output tools: output settings, custom text export, batch
// convert and join, scene changes.
class TfrmMain;

void ConnectOutputToolActions(TfrmMain* form);
