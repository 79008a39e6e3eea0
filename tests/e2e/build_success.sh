#!/usr/bin/env bash
# A build that walks the stages: the build screen halfway through, then the
# restart after "DONE " and the new copy preparing the built game.
source "$(dirname "$0")/screens_lib.sh"
e2e_setup
make_tools holds_in_lift
make_disc_image "$E2E_DIR/images/disc.iso"
write_settings "iso=$(win_path "$E2E_DIR/images/disc.iso")"

build_log_has() { [ -n "$(find "$E2E_DATA/logs" -name 'build-*.log' -exec grep -l "$1" {} + 2>/dev/null)" ]; }

start_launcher
wait_for_launcher_window
wait_until 60 "the build halfway through recompiling" build_log_has '^PROGRESS 50 Translating functions'
shoot_showing "$E2E_DIR/building.png" "Translating functions" "detail line"
text=$(screen_text "$E2E_DIR/building.png")
expect_text_ignoring_blanks "$text" "Building the game from your disc" "title"
expect_word_color "$E2E_DIR/building.png" Building "$grey" "title"
expect_text_ignoring_blanks "$text" "+ Extract the game from your disc
+ Prepare the recompiler" "finished rows"
expect_word_color "$E2E_DIR/building.png" Prepare "$white" "finished row"
expect_text_ignoring_blanks "$text" "> Recompile the game code" "current row"
expect_word_color "$E2E_DIR/building.png" Recompile "$orange" "current row"
expect_text_ignoring_blanks "$text" "- Apply fixes
- Compile
- Ready" "pending rows"
expect_word_color "$E2E_DIR/building.png" Apply "$grey" "pending row"
expect_word_color "$E2E_DIR/building.png" functions "$grey" "detail line"
# The bar, just above the detail line, carries the stage's caption and is half full.
read -r _ detail_y < <(word_centre "$E2E_DIR/building.png" functions)
convert "$E2E_DIR/building.png" -crop "960x50+0+$((detail_y - 56))" +repage "$E2E_DIR/bar.png"
expect_text_ignoring_blanks "$(tesseract "$(readable "$E2E_DIR/bar.png")" - --psm 7 2>/dev/null)" "Recompile the game code" "caption on the bar"
fill=$(only_color "$E2E_DIR/bar.png" "rgb(${orange// /,})" 5 - | convert - -trim -format '%w' info:)
# 620 pixels of bar at scale 1.
awk -v f="$fill" 'BEGIN { exit !(f >= 300 && f <= 320) }' || fail "bar filled $fill pixels wide, not half of 620"
mkdir -p "$E2E_DATA/work" && touch "$E2E_DATA/work/go-on"

wait_for_log 'launcher exiting'
expect_eq "$(exit_status)" 0 "exit status of the copy that built"
wait_until 60 "the restarted copy's first line" log_line_count_is 2 'Drovane launcher'
wait_for_log 'game prepared'
# The old copy ends while the new one starts, so its last line may fall anywhere after "restarting".
order=$(grep -oE 'Drovane launcher|restarting|game prepared' "$E2E_LOG" | tr '\n' ,)
expect_eq "$order" "Drovane launcher,restarting,Drovane launcher,game prepared," "order of the log lines"
line_of() { grep -nm1 "$1" "$E2E_LOG" | cut -d: -f1; }
(($(line_of 'launcher exiting') > $(line_of restarting))) || fail "\"launcher exiting\" before \"restarting\""

close_launcher
wait_until 60 "the restarted copy's end" log_line_count_is 2 'launcher exiting'
note "passed"
