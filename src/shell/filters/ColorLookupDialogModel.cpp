/*
 * Checks and parses a chosen table file, and runs the confirmation that carries it from the path
 * field to the Confirmed callback. ConfirmAsync trims the path, marks the model busy, gets a table
 * or a message from ReadTable, then either shows the message or calls Confirmed and asks to close.
 * The alive_ flag, cleared by Close, decides whether a finished read may still touch the model.
 */
#include "shell/filters/ColorLookupDialogModel.h"

#include <sys/stat.h>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "shell/mvvm/UiAwait.h"

namespace zamo {

namespace {

std::string TrimBlanks(const std::string& text) {
    const char* blanks = " \t\r\n\v\f";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    // For " a.cube " the first kept index is 1 and the last is 6, so the length is 6 - 1 + 1 = 6.
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::string ReadFailure(const std::string& reason) { return "Could not read the file: " + reason; }

}  // namespace

ColorLookupDialogModel::ColorLookupDialogModel(IUiDispatcher* ui)
    : ui_(ui), ok_([this] { ConfirmAsync(); }), cancel_([this] { Cancel(); }) {}

ColorLookupDialogModel::~ColorLookupDialogModel() { Close(); }

// Uses no member, so it can run off the user-interface thread; the try around the whole body turns
// exceptions, such as a failed allocation for the text, into a message.
std::variant<Lut3D, std::string> ColorLookupDialogModel::ReadTable(const std::string& path) try {
    struct stat facts {};
    // stat follows symbolic links, so the checks below judge the link's target.
    if (::stat(path.c_str(), &facts) != 0) return ReadFailure(std::strerror(errno));
    if (S_ISDIR(facts.st_mode)) return ReadFailure("'" + path + "' is a folder.");
    if (!S_ISREG(facts.st_mode)) return ReadFailure("'" + path + "' is not a regular file.");
    if (static_cast<uint64_t>(facts.st_size) > MaxFileBytes) return ReadFailure("the file is larger than 512 MiB.");
    std::ifstream in(path, std::ios::binary);
    if (!in) return ReadFailure(std::strerror(errno));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return ReadFailure(std::strerror(errno));
    // A UTF-8 byte-order mark is not part of the table.
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    std::optional<Lut3D> table = Lut3D::TryParseFileText(text, path);
    if (!table) return std::string("The file is not a valid 3D LUT.");
    return std::move(*table);
} catch (const std::exception& error) {
    return ReadFailure(error.what());
}

Task<> ColorLookupDialogModel::ConfirmAsync() {
    if (IsBusy()) co_return;
    const std::string path = TrimBlanks(Path());
    if (path.empty()) {
        SetErrorText(std::string("Choose a .cube or .3dl file first."));
        co_return;
    }
    // This copy keeps the flag readable after the model is destroyed during the wait.
    const std::shared_ptr<bool> alive = alive_;
    SetIsBusy(true);
    std::variant<Lut3D, std::string> read = std::string();
    if (ui_) {
        auto work = [path] { return ReadTable(path); };
        read = co_await RunInBackground(*ui_, std::move(work));
    } else {
        read = ReadTable(path);
    }
    // Must come before any member access, since the model may be gone by now.
    if (!*alive) co_return;
    SetIsBusy(false);
    if (const std::string* message = std::get_if<std::string>(&read)) {
        SetErrorText(*message);
        co_return;
    }
    const bool tetrahedral = Tetrahedral();
    if (Confirmed) Confirmed(std::get<Lut3D>(read), tetrahedral);
    RequestClose.Emit();
}

void ColorLookupDialogModel::Cancel() { RequestClose.Emit(); }

void ColorLookupDialogModel::Close() { *alive_ = false; }

}  // namespace zamo
