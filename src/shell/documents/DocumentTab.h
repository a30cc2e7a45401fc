#pragma once

#include <memory>
#include <string>

#include "shell/dock/Dockables.h"
#include "shell/documents/DocumentViewModel.h"

namespace zamo {

// The dock's tab of one open document: the documents pane shows one per
// entry of the main view model's open documents, labelled with the tab
// title, and the canvas of the tab draws its document.
class DocumentTab final : public DocumentDockable {
public:
    explicit DocumentTab(std::shared_ptr<DocumentViewModel> document)
        : DocumentDockable("Canvas", document->TabTitle()), document_(std::move(document)) {}

    const std::shared_ptr<DocumentViewModel>& Document() const { return document_; }

private:
    std::shared_ptr<DocumentViewModel> document_;
};

}  // namespace zamo
