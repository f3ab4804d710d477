/*
 * Runs the WAV import dialog modally over the open project, routing each made measurement to the
 * document's AddMadeMeasure.
 */
#include "show_wav_import.h"

#include "analysis_binding.h"
#include "frmWavFileReadAD.h"
#include "globals.h"
#include "preserve_document.h"
#include "preserve_import.h"

namespace murtesk::import {

void ShowWavImport(platform::UiServices& ui, const std::function<void()>& saveAdded) {
    // Without a PreserveDocument no dialog is shown and g_bDialogOk keeps its earlier value.
    auto* document = dynamic_cast<PreserveDocument*>(&g_PreserveDoc());
    if (document == nullptr) {
        return;
    }
    PreserveImportDocument imported(document->Preserve(), g_OriginalWs,
                                    [document](std::shared_ptr<CMeasure> m) { document->AddMadeMeasure(std::move(m)); });
    AnalysisLibrary library;
    frmWavFileReadAD form(ui, imported, library);
    form.m_SaveAdded = saveAdded;
    g_frmWavFileReadAD = &form;
    ui.ShowModal(form);
    if (ui.IsLoaded(form)) {
        ui.Unload(form);
    }
    // Cleared here because the form is a local that ends with this function.
    g_frmWavFileReadAD = nullptr;
    g_bDialogOk = form.m_bDialogOk;
}

}  // namespace murtesk::import
