#include "io/kra/KraImportNotes.h"

#include <array>

#include "io/ImportNoteVocabulary.h"

namespace zamo::KraImportNotes {

namespace {

using ImportNoteVocabulary::Entry;
constexpr ImportLossImpact C = ImportLossImpact::Content;
constexpr ImportLossImpact I = ImportLossImpact::Information;

constexpr std::array Table{
    Entry{"kra.blend.substituted:", "The blend mode was replaced by the closest one ZAMO has ({0}).", "Blend mode", C},
    Entry{"kra.blend.unrecognized:", "The blend mode is not known and Normal was used ({0}).", "Blend mode", C},
    Entry{"kra.profile.unsupported:", "The colour profile is not supported ({0}).", "Colour profile", C},
    Entry{"kra.profile.assumed-srgb:", "The colour profile was taken as sRGB ({0}).", "Colour profile", C},
    Entry{"kra.selection.inactive:", "The saved selection was not made active ({0}).", "Selection", I},
    Entry{"kra.selection.missing-payload:", "The saved selection had no pixel data ({0}).", "Selection", I},
};

}  // namespace

std::string Describe(std::string_view note) { return ImportNoteVocabulary::Describe(Table, note); }

ImportLossImpact Impact(std::string_view note) { return ImportNoteVocabulary::Impact(Table, note); }

std::optional<std::string> ShortLabel(std::string_view note) { return ImportNoteVocabulary::ShortLabel(Table, note); }

}  // namespace zamo::KraImportNotes
