// The WAV import dialog over the program's open document: what the main screen's import command
// shows (the program puts it in g_ShowWavImport).
#pragma once

#include "ui_services.h"

#include <functional>

namespace murtesk::import {

// Shows the dialog modally, keeping it in g_frmWavFileReadAD while it is shown, and leaves its
// result in g_bDialogOk. `saveAdded` runs as a run that added measurements ends, before its end message
// (frmWavFileReadAD::m_SaveAdded).
void ShowWavImport(platform::UiServices& ui, const std::function<void()>& saveAdded);

}  // namespace murtesk::import
