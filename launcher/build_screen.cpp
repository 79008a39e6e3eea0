/*
 * Draws one frame of the build screen from current_build and decides where the launcher goes next.
 * Under the job's mutex it draws the heading, the stage rows and either the progress or the
 * failure view, noting the finished state and any button pressed. Once the mutex is released it
 * acts on them: a restart after a verified build, a new build, or a return to the disc screen.
 * current_build must be set before this screen is shown, as begin_build does.
 */
#include "screens.h"

#include "build_job.h"
#include "build_rows.h"
#include "look.h"
#include "screen.h"
#include "settings.h"
#include "text.h"
#include "window.h"

#include <algorithm>

// Reads the job's stage fields, so the caller must hold its mutex. With "lift" running after
// "extract" and "stage", those two show "+", "lift" shows ">" and the remaining rows "-".
static void draw_stage_rows(const BuildJob& job, bool done, bool failed, float x0)
{
    for (const BuildStage& stage : build_stages) {
        const char* mark = "-";
        const ImVec4* color = &color_grey;
        switch (stage_row_state(stage.key, job.stage_key, job.stages_started, done, failed)) {
        case StageRowState::Current:
            mark = ">";
            color = &color_orange;
            break;
        case StageRowState::Finished:
            mark = "+";
            color = &color_white;
            break;
        case StageRowState::Pending:
            break;
        }
        ImGui::SetCursorPosX(x0);
        ImGui::TextColored(*color, "%s  %s", mark, stage.caption);
    }
}

// Returns which button was pressed: 1 "Try again", 2 "Choose a different disc image", else 0.
static int draw_failure_view(const BuildJob& job, float x0, float column)
{
    const float s = ui_scale;
    const float width = ImGui::GetWindowWidth();
    ImGui::PushFont(font_small);
    for (const std::string& error : job.errors) {
        // ImGui returns the cursor to the left margin after each item, so the column's start is
        // set again for every line. The wrap position is measured from the window's edge, hence x0
        // + column.
        ImGui::SetCursorPosX(x0);
        ImGui::PushTextWrapPos(x0 + column);
        // Build output goes through "%s", so a percent sign in it is not read as a format.
        ImGui::TextColored(color_error_red, "%s", cut_error_entry(error).c_str());
        ImGui::PopTextWrapPos();
    }
    vertical_space(8);
    const std::string note = left_out_note(job.error_lines_left_out);
    if (!note.empty()) {
        ImGui::SetCursorPosX(x0);
        ImGui::PushTextWrapPos(x0 + column);
        ImGui::TextColored(color_grey, "%s", note.c_str());
        ImGui::PopTextWrapPos();
    }
    ImGui::SetCursorPosX(x0);
    ImGui::PushTextWrapPos(x0 + column);
    ImGui::TextColored(color_grey, "Full log: %s", wide_to_utf8(job.log_path).c_str());
    ImGui::PopTextWrapPos();
    ImGui::PopFont();

    int pressed = 0;
    vertical_space(14);
    ImGui::SetCursorPosX((width - 340 * s) / 2);
    if (ImGui::Button("Try again", ImVec2(340 * s, 0)))
        pressed = 1;
    vertical_space(6);
    ImGui::SetCursorPosX((width - 340 * s) / 2);
    if (ImGui::Button("Choose a different disc image", ImVec2(340 * s, 0)))
        pressed = 2;
    return pressed;
}

// The caller has already placed the cursor at x0 for the bar and holds the mutex. A progress of
// 0.42 fills 42% of the bar, while a negative one shows the moving indeterminate bar.
static void draw_progress_view(const BuildJob& job, bool done, float x0, float column)
{
    ImGui::ProgressBar(bar_fraction(job.progress, done, ImGui::GetTime()), ImVec2(column, 0),
                       done ? "Done" : job.stage_caption.c_str());
    ImGui::SetCursorPosX(x0);
    ImGui::PushFont(font_small);
    ImGui::TextColored(color_grey, "%s", cut_detail(job.progress_detail).c_str());
    ImGui::PopFont();
}

void draw_build_screen()
{
    // ImGui needs End even when the window has nothing to draw. A finished build is then handled
    // in a later frame.
    if (!begin_fullscreen_window("##build")) {
        ImGui::End();
        return;
    }
    const float s = ui_scale;
    const float width = ImGui::GetWindowWidth();
    const float height = ImGui::GetWindowHeight();
    // Leaves at least 40 * s on each side. At scale 1, a width of 1280 gives a 620 column from x =
    // 330, and a width of 600 gives 520 from x = 40.
    const float column = std::min(620 * s, width - 80 * s);
    const float x0 = (width - column) / 2;

    // The reader thread waits while the screen reads the job, so every frame
    // shows one consistent state of it.
    BuildJob& job = *current_build;
    // Copied out of the job so that the steps after the unlock use the same state that was drawn.
    bool done, failed;
    int pressed = 0;
    {
        std::lock_guard<std::mutex> lock(job.mutex);
        done = job.done;
        failed = job.failed;

        ImGui::SetCursorPosY(0.12f * height);
        text_outlined("DROVANE", color_title_red, color_halo, font_title, 1.5f);
        if (failed)
            text_centered("The build did not finish", color_error_red);
        else
            text_centered("Building the game from your disc", color_grey);
        text_centered("This happens once. Later launches go straight to the menu.", color_grey, font_small);
        vertical_space(26);
        draw_stage_rows(job, done, failed, x0);
        vertical_space(18);
        ImGui::SetCursorPosX(x0);
        if (failed)
            pressed = draw_failure_view(job, x0, column);
        else
            draw_progress_view(job, done, x0, column);
    }
    ImGui::End();

    // Acted on without the job's mutex: a new build replaces the job.
    if (done && !job.results_checked) {
        // The restarted launcher, finding the build not ready, would start it
        // again, and again without end: such a build fails here instead, once.
        job.results_checked = true;
        // On missing results this calls job.fail, which locks the mutex itself and would deadlock
        // inside the block above. The next frame then shows the failure view, whose buttons work
        // because results_checked is set.
        if (build_results_in_place(job))
            current_screen = Screen::Restart;
    } else if (pressed == 1) {
        // Drops current_build's reference to the old job, so `job` may dangle from here on and
        // must not be used again.
        begin_build();
    } else if (pressed == 2) {
        launcher_settings.iso.clear();
        save_settings();
        disc_screen_error.clear();
        current_screen = Screen::Disc;
    }
}
