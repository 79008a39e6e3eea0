// How much of a build's output the launcher keeps and draws. The build log
// holds every byte; these limits keep any output, however much and however
// long its lines, from costing the interface much memory or frame time.
#pragma once

#include <cstddef>

// The failure view shows an error entry up to this many bytes: four rows of
// the column in the small type (the detail line's 90 bytes fill about one).
// At the start size the view has room for about eight rows of entries above
// the log's path and the buttons, so one long message leaves others in sight.
constexpr size_t error_entry_shown_bytes = 360;

// A line keeps only its first bytes: the longest marker ("PROGRESS ", 9 bytes)
// and more than an error entry shows, so the view still sees that a long
// entry was cut. A detail (90 bytes shown) and a stage caption fit as well.
constexpr size_t line_kept_bytes = 512;
static_assert(line_kept_bytes > 9 + error_entry_shown_bytes, "a kept line must show whether its entry was cut");

// The error list keeps its first entries. One error with its continuation
// lines fills 14, and an error after it must still be kept; below the stage
// rows a screen 1080 pixels high shows about 30 rows of the small type.
constexpr size_t error_entries_kept = 30;

// Stage keys are kept once each, and only this many in all: the rows ask only
// whether their own six have started, and a pipeline that announces endless
// new stages must not grow the list. The screen's six are kept past the limit.
constexpr size_t stage_keys_kept = 64;
