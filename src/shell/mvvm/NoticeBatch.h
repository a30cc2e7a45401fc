#pragma once

#include "core/Event.h"

namespace zamo {

// The notices one change raises together. An edit of the document announces
// the title and the document, then every feature that shows the document
// announces what of it moved: several notices for one key typed into a text.
// A view that re-reads all its controls on any notice waits while a batch is
// open and reads them once when it ends; a notice raised outside a batch
// reaches it at once.
class NoticeBatch {
public:
    // Runs `body` inside the batch; the outermost run raises Ended after it.
    // A body that throws ends the batch without Ended, and the views catch
    // up on the next notice.
    template <typename Body>
    void Run(Body&& body) {
        ++depth_;
        try {
            body();
        } catch (...) {
            --depth_;
            throw;
        }
        if (--depth_ == 0) Ended();
    }

    bool IsOpen() const { return depth_ > 0; }
    Event<> Ended;

private:
    int depth_ = 0;
};

}  // namespace zamo
