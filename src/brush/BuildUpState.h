#pragma once

namespace zamo {

// What one call of the stroke pipeline leaves to the next call of the same
// stroke, so that build-up, timed and spaced dabs keep an even rhythm across
// pointer samples. One per document; reset at every pointer press.
struct BuildUpState {
    // Unspent seconds of the build-up (airbrush) clock.
    float BuildUpRemainder = 0.0f;
    // Unspent seconds of the timed-dab clock (spacing switched off).
    float TimedRemainder = 0.0f;
    // Pixels travelled since the last spaced dab, so that a stroke drawn as
    // many short segments is spaced like one long segment.
    float SpacingRemainder = 0.0f;
    // The paint left in a hairy brush, which runs dry along the whole stroke.
    float HairyLoad = 1.0f;

    void ResetForNewStroke() { *this = BuildUpState{}; }
};

}  // namespace zamo
