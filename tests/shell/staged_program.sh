#!/usr/bin/env bash
# The staged program as a user starts it, under a virtual X server (run by
# xvfb-run): a fresh HOME, stand-in xdg-open and aplay on PATH and an update
# server setting pointing at nothing. A first start shows the terms of use;
# declining ends the process; accepting shows the home page in the main
# window (screenshot saved for a human to look at), Ctrl-Q exits with status
# 0 and the settings file then holds the three keys. Settings that cannot be
# written are told once, and so are settings that cannot be read (a FIFO, a
# file of mode 000), which are left as they are; linked settings are saved
# through the link; lines in two encodings and a group added while the
# program runs come back as written; keys kept from writes ("!") are left
# without a word; a lock another process keeps on the settings' folder holds
# no step of the program, and a group nested 30,000 levels deep added while it
# runs does not hold its next Options; a FIFO as the content or its journal
# does not keep the main window away; a save killed at its rename keeps the
# old file. The guide's viewer, opened in three runs, keeps its place, size
# and fonts in groups of its own, draws in the fonts chosen in an earlier
# run, and the file stops growing.
#   staged_program.sh PROGRAM OUTPUT_DIR
set -u
program=$1
out=$2
mkdir -p "$out"
fail() { echo "FAIL: $*"; exit 1; }

# Waits for the process to end (a sanitized build checks for leaks on its way
# out). The limit only ends a test that has failed: five minutes leave room for
# the sanitized build on a loaded two-core machine.
ended() {
  for _ in $(seq 1 3000); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done
  return 1
}

# What the program printed: nothing, unless the engine reported an error
# (the content database not found or not readable).
quiet_run() {
  grep -q . "$out/$1.log" && fail "the program printed: $(head -c 2000 "$out/$1.log")"
  return 0
}

fresh_home() {
  export HOME=$(mktemp -d)
  mkdir -p "$HOME/bin"
  for name in xdg-open aplay; do
    printf '#!/bin/sh\necho "$@" >> "%s/%s.log"\n' "$HOME" "$name" > "$HOME/bin/$name"
    chmod +x "$HOME/bin/$name"
  done
  export PATH="$HOME/bin:$PATH"
  printf '[Update]\nServer=127.0.0.1:1\n' > "$HOME/.VormindelLatinApp"
}

# The window of that exact name, waiting for it (five minutes at most).
window() {
  for _ in $(seq 1 3000); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

# Waits (five minutes at most) until a grab of the window, cropped to the
# geometry when one is given, shows more than the given number of colours.
#   until_colours WINDOW CROP|0 COUNT FILE
until_colours() {
  for _ in $(seq 1 1500); do
    if import -window "$1" "$4" 2>/dev/null; then
      if [ "$2" = 0 ]; then colours=$(convert "$4" -format '%k' info:)
      else colours=$(convert "$4" -crop "$2" -format '%k' info:); fi
      [ "${colours:-0}" -gt "$3" ] && return 0
    fi
    sleep 0.2
  done
  return 1
}

# Clicks at a point given relative to a window's top-left corner.
click_in() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool mousemove $((X + $2)) $((Y + $3)) click 1
}

# The height of the first line of the guide viewer's page, in pixels: the
# first run of rows holding ink in a band across the page's left half, below
# the viewer's toolbar (the contents panel lies further left); 0 before the
# page is painted. The grab is kept in the file.
#   first_line_height VIEWER FILE
first_line_height() {
  import -window "$1" "$2" 2>/dev/null || { echo 0; return; }
  eval "$(xdotool getwindowgeometry --shell "$1")"
  convert "$2" -crop $((WIDTH / 10))x$((HEIGHT - 75))+$((WIDTH * 45 / 100))+45 +repage \
      -colorspace gray -threshold 50% -scale '1x!' -depth 8 txt:- 2>/dev/null |
    awk 'NR > 1 { sub(/^[^(]*\(/, ""); if ($0 + 0 < 255) n++; else if (n) exit } END { print n + 0 }'
}

# Waits (five minutes at most) until the viewer's page is painted and stays
# so in two grabs in a row, then prints the height of its first line.
#   settled_first_line VIEWER FILE
settled_first_line() {
  local last=0 now
  for _ in $(seq 1 1500); do
    now=$(first_line_height "$1" "$2")
    [ "$now" -gt 0 ] && [ "$now" = "$last" ] && { echo "$now"; return 0; }
    last=$now
    sleep 0.2
  done
  echo 0
  return 1
}

# The viewer's font settings in the settings file.
viewer_fonts() {
  grep -E '^(hcBaseFontSize|hcFixedFace|hcNormalFace|FontFace[A-Za-z]*|FontsSize[0-9])=' "$1"
}

# Declining: the process ends, the terms stay unaccepted.
fresh_home
"$program" > "$out/declined.log" 2>&1 & pid=$!
dialog=$(window "License Agreement") || fail "no terms-of-use dialog"
xdotool windowfocus --sync "$dialog" key Escape
ended $pid || { kill $pid; fail "declining did not end the program"; }
wait $pid
quiet_run declined
grep -q 'HasBeenAgreedTo=0' "$HOME/.VormindelLatinApp" || fail "terms flag: $(cat "$HOME/.VormindelLatinApp")"
grep -q 'DateOfLastCheck=20' "$HOME/.VormindelLatinApp" || fail "no date of last check"

# "I disagree": the process ends, the terms stay unaccepted.
fresh_home
"$program" > "$out/disagreed.log" 2>&1 & pid=$!
dialog=$(window "License Agreement") || fail "no terms-of-use dialog"
until_colours "$dialog" 0 20 "$out/terms-of-use-dialog.png" || fail "terms-of-use dialog not painted"
eval "$(xdotool getwindowgeometry --shell "$dialog")"
# "I disagree" is the second button of the row.
click_in "$dialog" 175 $((HEIGHT - 32))
ended $pid || { kill $pid; fail "I disagree did not end the program"; }
wait $pid
quiet_run disagreed
grep -q 'HasBeenAgreedTo=0' "$HOME/.VormindelLatinApp" || fail "terms flag after I disagree: $(cat "$HOME/.VormindelLatinApp")"

# Accepting: the home page in the main window, then Ctrl-Q.
fresh_home
"$program" > "$out/accepted.log" 2>&1 & pid=$!
dialog=$(window "License Agreement") || fail "no terms-of-use dialog"
# Painted: the terms' text gives the dialog many colours.
until_colours "$dialog" 0 20 "$out/terms-of-use-dialog.png" || fail "terms-of-use dialog not painted"
import -window root "$out/terms-of-use.png"
eval "$(xdotool getwindowgeometry --shell "$dialog")"
# "I Agree" is the first button of the row at the dialog's bottom left.
click_in "$dialog" 45 $((HEIGHT - 32))
main=$(window "Vormindel") || fail "no main window"
# The tools at the toolbar's left show the content's images: many colours
# just below the menu bar, where a bar without images would leave the page's
# plain white.
until_colours "$main" 160x40+0+24 40 "$out/main-window.png" || fail "no toolbar images"
import -window root "$out/home-page.png"
# Resized far below its size and back: the page view keeps room for its
# scrollbars, so GTK has nothing to complain about (quiet_run reads the
# output).
for size in "400 140" "400 125" "400 100" "1000 700"; do xdotool windowsize "$main" $size; done
xdotool windowfocus --sync "$main" key ctrl+q
ended $pid || { kill $pid; fail "Ctrl-Q did not end the program"; }
wait $pid; status=$?
[ $status -eq 0 ] || fail "exit status $status"
quiet_run accepted
for key in HasBeenAgreedTo=1 PlaySounds=1 DateOfLastCheck=20; do
  grep -q "$key" "$HOME/.VormindelLatinApp" || fail "settings lack $key: $(cat "$HOME/.VormindelLatinApp")"
done
# A start whose settings the program cannot keep: the terms come (nothing
# was read or will be kept), then a "Settings not saved" notice, and
# the program still runs and ends with status 0, leaving no temporary
# settings files behind. PREFIX... runs the program.
#   told_about_settings NAME PREFIX...
told_about_settings() {
  local name=$1; shift
  "$@" "$program" > "$out/$name.log" 2>&1 & pid=$!
  dialog=$(window "License Agreement") || { kill $pid; fail "no terms-of-use dialog ($name)"; }
  until_colours "$dialog" 0 20 "$out/terms-$name.png" || fail "terms-of-use dialog not painted ($name)"
  eval "$(xdotool getwindowgeometry --shell "$dialog")"
  click_in "$dialog" 45 $((HEIGHT - 32))
  main=$(window "Vormindel") || fail "no main window ($name)"
  notice=$(window "Settings not saved") || { kill $pid; fail "no word about the settings ($name)"; }
  import -window root "$out/settings-$name.png"
  xdotool windowfocus --sync "$notice" key Return
  until_colours "$main" 160x40+0+24 40 "$out/main-$name.png" || fail "no toolbar images ($name)"
  xdotool windowfocus --sync "$main" key ctrl+q
  ended $pid || { kill $pid; fail "Ctrl-Q did not end the program ($name)"; }
  wait $pid; status=$?
  [ $status -eq 0 ] || fail "exit status $status ($name): $(head -c 2000 "$out/$name.log")"
  quiet_run "$name"
  left=$(cd "$HOME" && ls -A | grep '^\.VormindelLatinApp.' || true)
  [ -z "$left" ] || fail "temporary settings files left ($name): $left"
}

# Settings that cannot be written (a folder where the file should be).
fresh_home
rm "$HOME/.VormindelLatinApp"
mkdir "$HOME/.VormindelLatinApp"
told_about_settings unwritable
[ -d "$HOME/.VormindelLatinApp" ] || fail "the folder in the settings' place is gone"

# Settings that cannot be read: the program runs on its defaults and leaves
# the file untouched. Run without a network (the update server setting is in
# the file it cannot read).
valuable_settings() {
  printf '[LicenseAgreement]\nHasBeenAgreedTo=1\n[Update]\nServer=127.0.0.1:1\n'
  for i in $(seq 1 1000); do printf '[Group%d]\nkey=value\n' "$i"; done
}
if unshare -n true 2>/dev/null; then
  # A FIFO: the start does not wait for a writer, and the FIFO stays.
  fresh_home
  rm "$HOME/.VormindelLatinApp"
  mkfifo "$HOME/.VormindelLatinApp"
  told_about_settings fifo unshare -n
  [ -p "$HOME/.VormindelLatinApp" ] || fail "the FIFO in the settings' place is gone"

  # A file of mode 000, for an ordinary user (nobody, in a HOME of its own).
  if setpriv --reuid=65534 --regid=65534 --clear-groups true 2>/dev/null; then
    fresh_home
    settings="$HOME/.VormindelLatinApp"
    valuable_settings > "$settings"
    before=$(sha256sum < "$settings")
    chmod 000 "$settings"
    cp "${XAUTHORITY:-/dev/null}" "$HOME/.Xauthority"
    chown -R 65534:65534 "$HOME"
    XAUTHORITY="$HOME/.Xauthority" told_about_settings mode000 unshare -n \
      setpriv --reuid=65534 --regid=65534 --clear-groups
    [ "$(stat -c %a "$settings")" = 0 ] || fail "the settings' mode changed to $(stat -c %a "$settings")"
    [ "$(sha256sum < "$settings")" = "$before" ] || fail "settings of mode 000 changed"
  else
    echo "cannot run as another user: the settings file of mode 000 is not tried"
  fi
else
  echo "no network namespace: settings that cannot be read are not tried"
fi

# A settings file that is a link to a file in another folder: the link
# stays, the file behind it is saved.
fresh_home
mkdir "$HOME/kept"
printf '[LicenseAgreement]\nHasBeenAgreedTo=1\n[Update]\nServer=127.0.0.1:1\n' > "$HOME/kept/settings"
rm "$HOME/.VormindelLatinApp"
ln -s kept/settings "$HOME/.VormindelLatinApp"
"$program" > "$out/linked.log" 2>&1 & pid=$!
main=$(window "Vormindel") || fail "no main window (linked settings)"
until_colours "$main" 160x40+0+24 40 "$out/main-linked.png" || fail "no toolbar images (linked settings)"
xdotool windowfocus --sync "$main" key ctrl+q
ended $pid || { kill $pid; fail "Ctrl-Q did not end the program (linked settings)"; }
wait $pid; status=$?
[ $status -eq 0 ] || fail "exit status $status with linked settings"
quiet_run linked
[ "$(readlink "$HOME/.VormindelLatinApp")" = kept/settings ] || fail "the settings link is gone"
for key in HasBeenAgreedTo=1 PlaySounds=1 DateOfLastCheck=20; do
  grep -q "$key" "$HOME/kept/settings" || fail "linked settings lack $key: $(cat "$HOME/kept/settings")"
done

# A settings file edited by hand in two encodings (a Latin-1 comment, a
# UTF-8 value), and a group added while the program runs: every line the
# user wrote comes back byte for byte, with the program's keys among them.
fresh_home
settings="$HOME/.VormindelLatinApp"
printf '; Einstellungen f\xfcr Vormindel\n[LicenseAgreement]\nHasBeenAgreedTo=1\n[User]\nName=M\xc3\xbcller\n[Update]\nServer=127.0.0.1:1\n' > "$settings"
"$program" > "$out/encodings.log" 2>&1 & pid=$!
main=$(window "Vormindel") || fail "no main window (settings in two encodings)"
until_colours "$main" 160x40+0+24 40 "$out/main-encodings.png" || fail "no toolbar images (settings in two encodings)"
# Once start-up has stored its date, the user adds a group.
for _ in $(seq 1 3000); do grep -q DateOfLastCheck "$settings" && break; sleep 0.1; done
printf '[Added]\nkey=value\n' >> "$settings"
xdotool windowfocus --sync "$main" key ctrl+q
ended $pid || { kill $pid; fail "Ctrl-Q did not end the program (settings in two encodings)"; }
wait $pid; status=$?
[ $status -eq 0 ] || fail "exit status $status with settings in two encodings"
quiet_run encodings
printf '; Einstellungen f\xfcr Vormindel\n[LicenseAgreement]\nHasBeenAgreedTo=1\n[User]\nName=M\xc3\xbcller\n[Update]\nServer=127.0.0.1:1\nDateOfLastCheck=%s\n[Added]\nkey=value\n[Options]\nPlaySounds=1\n' \
  "$(date -u +%Y-%-m-%-d)" > "$out/encodings.expected"
cmp -s "$settings" "$out/encodings.expected" || fail "settings in two encodings changed: $(od -c "$settings" | head -20)"

# Keys the file marks with "!", which the toolkit keeps from writes: start-up,
# Options OK and the exit leave them as they are without a word (a warning
# dialog there would keep the process running after Ctrl-Q), and Ctrl-Q
# ends the program.
fresh_home
settings="$HOME/.VormindelLatinApp"
printf '[LicenseAgreement]\n!HasBeenAgreedTo=1\n[Update]\nServer=127.0.0.1:1\n!DateOfLastCheck=2010-1-1\n[Options]\n!PlaySounds=0\n' > "$settings"
cp "$settings" "$out/kept.expected"
"$program" > "$out/kept.log" 2>&1 & pid=$!
main=$(window "Vormindel") || { kill $pid; fail "no main window (keys kept from writes)"; }
until_colours "$main" 160x40+0+24 40 "$out/main-kept.png" || { kill $pid; fail "no toolbar images (keys kept from writes)"; }
xdotool windowfocus --sync "$main" key ctrl+comma
options=$(window "Options") || { kill $pid; fail "no Options dialog (keys kept from writes)"; }
xdotool windowfocus --sync "$options" key Return
for _ in $(seq 1 3000); do
  [ -z "$(xdotool search --onlyvisible --name '^Options$' 2>/dev/null)" ] && break
  sleep 0.1
done
xdotool windowfocus --sync "$main" key ctrl+q
ended $pid || { kill $pid; fail "Ctrl-Q did not end the program (keys kept from writes)"; }
wait $pid; status=$?
[ $status -eq 0 ] || fail "exit status $status with keys kept from writes"
quiet_run kept
cmp -s "$settings" "$out/kept.expected" || fail "keys kept from writes changed: $(cat "$settings")"

# The guide opened in three runs (F1, then Ctrl-Q with the viewer still
# open; in the first run its font size is raised twice in its options
# dialog, in the second the viewer is moved and resized): after the first
# run the settings file keeps its number of lines, each group header once
# and the viewer's fonts as the first run chose them; the later runs'
# viewer draws its page in those fonts (its first line as tall as after the
# choice), and the third run's viewer opens where the second left it.
fresh_home
settings="$HOME/.VormindelLatinApp"
printf '[LicenseAgreement]\nHasBeenAgreedTo=1\n' >> "$settings"
for run in 1 2 3; do
  "$program" > "$out/guide-$run.log" 2>&1 & pid=$!
  main=$(window "Vormindel") || { kill $pid; fail "no main window (guide, run $run)"; }
  until_colours "$main" 160x40+0+24 40 "$out/main-guide-$run.png" || { kill $pid; fail "no toolbar images (guide, run $run)"; }
  xdotool windowfocus --sync "$main" key F1
  viewer=$(window "Help: .*") || { kill $pid; fail "no guide viewer (run $run)"; }
  line=$(settled_first_line "$viewer" "$out/guide-viewer-$run.png") || { kill $pid; fail "the guide viewer's page was not painted (run $run)"; }
  if [ $run = 1 ]; then
    # The options dialog opens from the last tool of the viewer's toolbar
    # (the rightmost ink of its band); its font size is raised twice.
    eval "$(xdotool getwindowgeometry --shell "$viewer")"
    read -r tools_width tools_x < <(convert "$out/guide-viewer-1.png" -crop ${WIDTH}x30+0+5 +repage \
      -trim -format '%w %X\n' info:)
    click_in "$viewer" $((tools_x + tools_width - 8)) 20
    options=$(window "Help Browser Options") || { kill $pid; fail "no options dialog in the guide viewer"; }
    eval "$(xdotool getwindowgeometry --shell "$options")"
    # Into the size field at the top right, Up twice, then OK at the bottom.
    click_in "$options" $((WIDTH - 105)) 45
    xdotool key Up Up
    click_in "$options" $((WIDTH - 158)) $((HEIGHT - 28))
    for _ in $(seq 1 1500); do
      [ -z "$(xdotool search --onlyvisible --name '^Help Browser Options$' 2>/dev/null)" ] && break
      sleep 0.2
    done
    default_line=$line
    for _ in $(seq 1 1500); do
      line=$(first_line_height "$viewer" "$out/guide-viewer-chosen.png")
      [ "$line" -gt "$default_line" ] && break
      sleep 0.2
    done
    [ "$line" -gt "$default_line" ] || { kill $pid; fail "the guide's first line is $line px tall after raising its font size, $default_line px before"; }
    chosen_line=$line
  elif [ "$line" != "$chosen_line" ]; then
    kill $pid; fail "the guide's first line is $line px tall in run $run, $chosen_line px in the fonts chosen in run 1 ($default_line px before)"
  fi
  eval "$(xdotool getwindowgeometry --shell "$viewer")"
  if [ $run = 3 ] && [ "$X,$Y ${WIDTH}x$HEIGHT" != "123,77 640x480" ]; then
    kill $pid; fail "the guide viewer opened at $X,$Y ${WIDTH}x$HEIGHT, not where it was left (123,77 640x480)"
  fi
  if [ $run = 2 ]; then
    xdotool windowmove "$viewer" 123 77 windowsize "$viewer" 640 480
  fi
  xdotool windowfocus --sync "$main" key ctrl+q
  ended $pid || { kill $pid; fail "Ctrl-Q did not end the program (guide, run $run)"; }
  wait $pid; status=$?
  [ $status -eq 0 ] || fail "exit status $status (guide, run $run): $(head -c 2000 "$out/guide-$run.log")"
  count=$(wc -l < "$settings")
  [ $run = 1 ] && first=$count
  [ "$count" = "$first" ] || fail "the settings grew from $first to $count lines in run $run: $(cat "$settings")"
  repeated=$(grep '^\[' "$settings" | sort | uniq -d)
  [ -z "$repeated" ] || fail "group headers repeated after run $run: $repeated"
  if [ $run = 1 ]; then
    fonts=$(viewer_fonts "$settings")
    for key in hcBaseFontSize FontsSize0 FontFaceFixed; do
      grep -q "^$key=." "$settings" || fail "the viewer's fonts were not kept: $(cat "$settings")"
    done
  fi
  [ "$(viewer_fonts "$settings")" = "$fonts" ] || fail "the viewer's fonts after run $run: $(viewer_fonts "$settings"), not as chosen in run 1: $fonts"
done

# A FIFO in place of the content database, or of its journal beside a good
# copy, is refused, not waited on: the main window appears (its home page
# saying that the content could not be opened; screenshots saved) and
# Ctrl-Q ends the program. The program runs from a folder of its own whose
# other files lead to the staged ones.
stage=$(cd "$(dirname "$program")/.." && pwd)
for place in latin latin-journal; do
  fresh_home
  printf '[LicenseAgreement]\nHasBeenAgreedTo=1\n' >> "$HOME/.VormindelLatinApp"
  tree=$(mktemp -d)
  mkdir "$tree/bin" "$tree/Resources"
  ln -s "$program" "$tree/bin/vormindel"
  ln -s "$stage/doc" "$tree/doc"
  for item in "$stage"/Resources/*; do
    [ "$(basename "$item")" = latin ] || ln -s "$item" "$tree/Resources/"
  done
  [ $place = latin-journal ] && cp "$stage/Resources/latin" "$tree/Resources/latin"
  mkfifo "$tree/Resources/$place"
  "$tree/bin/vormindel" > "$out/fifo-$place.log" 2>&1 & pid=$!
  main=$(window "Vormindel") || { kill $pid; fail "no main window with a FIFO as $place"; }
  until_colours "$main" 0 20 "$out/fifo-$place.png" || fail "main window not painted (FIFO as $place)"
  xdotool windowfocus --sync "$main" key ctrl+q
  ended $pid || { kill $pid; fail "Ctrl-Q did not end the program (FIFO as $place)"; }
  wait $pid; status=$?
  [ $status -eq 0 ] || fail "exit status $status with a FIFO as $place: $(head -c 2000 "$out/fifo-$place.log")"
  rm -rf "$tree"
done

# Milliseconds since the epoch.
now() { echo $(( $(date +%s%N) / 1000000 )); }
# A step of the program took longer than a program held by nothing takes,
# with room for the sanitized build on a loaded machine.
#   took_too_long START WHAT
took_too_long() {
  local ms=$(( $(now) - $1 ))
  [ $ms -gt 30000 ] && fail "$2 took $ms ms"
  return 0
}

# Another process holds an advisory lock on the settings' folder for ten
# minutes, as any local user who can open HOME can: the program starts,
# Options OK saves and Ctrl-Q quits, each while the lock is held and in
# seconds, and nothing in the file is lost.
fresh_home
settings="$HOME/.VormindelLatinApp"
printf '; the user'"'"'s own\n[LicenseAgreement]\nHasBeenAgreedTo=1\n[Update]\nServer=127.0.0.1:1\n[Kept]\nkey=value\n' > "$settings"
# In a process group of its own, ended whole.
setsid flock -x -o "$HOME" sleep 600 & holder=$!
trap 'kill -- -$holder 2>/dev/null' EXIT
folder=$(stat -c %i "$HOME")
# Held: a line of /proc/locks for the folder that is no waiter's ("->").
held() { grep -v -- '->' /proc/locks | grep -q "FLOCK .*:$folder "; }
for _ in $(seq 1 3000); do held && break; sleep 0.1; done
held || fail "the lock on the folder was never taken"
start=$(now)
"$program" > "$out/locked.log" 2>&1 & pid=$!
main=$(window "Vormindel") || { kill $pid; fail "no main window while the folder is locked"; }
until_colours "$main" 160x40+0+24 40 "$out/main-locked.png" || fail "no toolbar images (folder locked)"
for _ in $(seq 1 3000); do grep -q DateOfLastCheck "$settings" && break; sleep 0.1; done
took_too_long "$start" "a start with the folder locked"
start=$(now)
xdotool windowfocus --sync "$main" key ctrl+comma
options=$(window "Options") || { kill $pid; fail "no Options with the folder locked"; }
# The box (at the dialog's top left) cleared, then OK (Return).
click_in "$options" 20 18
xdotool windowfocus --sync "$options" key Return
for _ in $(seq 1 3000); do grep -q PlaySounds=0 "$settings" && break; sleep 0.1; done
grep -q PlaySounds=0 "$settings" || { kill $pid; fail "Options OK saved nothing with the folder locked: $(cat "$settings")"; }
took_too_long "$start" "Options OK with the folder locked"
start=$(now)
xdotool windowfocus --sync "$main" key ctrl+q
ended $pid || { kill $pid; fail "Ctrl-Q did not end the program (folder locked)"; }
wait $pid; status=$?
took_too_long "$start" "Ctrl-Q with the folder locked"
held || fail "the lock on the folder was let go before the program ended"
kill -- -$holder
trap - EXIT
[ $status -eq 0 ] || fail "exit status $status with the folder locked"
quiet_run locked
printf '; the user'"'"'s own\n[LicenseAgreement]\nHasBeenAgreedTo=1\n[Update]\nServer=127.0.0.1:1\nDateOfLastCheck=%s\n[Kept]\nkey=value\n[Options]\nPlaySounds=0\n' \
  "$(date -u +%Y-%-m-%-d)" > "$out/locked.expected"
cmp -s "$settings" "$out/locked.expected" || fail "settings saved with the folder locked: $(cat "$settings")"

# A group nested 30,000 levels deep, added to the file while the program
# runs: the next Options comes in seconds (the file is read again as at
# start), and its OK keeps the group.
fresh_home
settings="$HOME/.VormindelLatinApp"
printf '[LicenseAgreement]\nHasBeenAgreedTo=1\n' >> "$settings"
"$program" > "$out/nested.log" 2>&1 & pid=$!
main=$(window "Vormindel") || fail "no main window (nested group)"
until_colours "$main" 160x40+0+24 40 "$out/main-nested.png" || fail "no toolbar images (nested group)"
for _ in $(seq 1 3000); do grep -q DateOfLastCheck "$settings" && break; sleep 0.1; done
{ printf '[a'; printf '/a%.0s' $(seq 2 30000); printf ']\nk=v\n'; } >> "$settings"
cp "$settings" "$out/nested.expected"
start=$(now)
xdotool windowfocus --sync "$main" key ctrl+comma
options=$(window "Options") || { kill $pid; fail "no Options after a nested group was added"; }
took_too_long "$start" "Options after a nested group was added"
click_in "$options" 20 18
xdotool windowfocus --sync "$options" key Return
for _ in $(seq 1 3000); do grep -q PlaySounds=0 "$settings" && break; sleep 0.1; done
xdotool windowfocus --sync "$main" key ctrl+q
ended $pid || { kill $pid; fail "Ctrl-Q did not end the program (nested group)"; }
wait $pid; status=$?
[ $status -eq 0 ] || fail "exit status $status with a nested group"
quiet_run nested
printf '[Options]\nPlaySounds=0\n' >> "$out/nested.expected"
cmp -s "$settings" "$out/nested.expected" || fail "settings with a nested group changed: $(head -c 300 "$settings")"

# A save killed between writing the new settings and putting them in place
# (at the rename, by strace) leaves the old settings file whole. strace
# cannot pick a rename by its target, so the N-th rename of the run is
# killed, N counting up until that is the one onto the settings file (the
# first, unless something else renames first). Skipped where strace cannot
# trace (no ptrace in the container).
if strace -f -o /dev/null true 2>/dev/null; then
  killed=
  for n in 1 2 3 4 5; do
    fresh_home
    settings="$HOME/.VormindelLatinApp"
    printf '[LicenseAgreement]\nHasBeenAgreedTo=1\n[Update]\nServer=127.0.0.1:1\n[Options]\nPlaySounds=0\n' > "$settings"
    before=$(sha256sum < "$settings")
    # Killed by the tracer, the sanitized build never reaches its leak check.
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
      strace -f -qq -o "$out/killed-$n.strace" -e trace=rename,renameat,renameat2 \
        -e inject=rename,renameat,renameat2:signal=SIGKILL:when=$n "$program" > "$out/killed-$n.log" 2>&1 & pid=$!
    ended $pid || { kill $pid; fail "no rename was killed"; }
    wait $pid
    # The n-th rename (the killed one) was onto the settings file.
    if grep -E 'rename(at2?)?\(' "$out/killed-$n.strace" | sed -n "${n}p" | grep -qF "\"$settings\""; then
      [ -f "$settings" ] || fail "no settings file after a save killed at its rename"
      [ "$(sha256sum < "$settings")" = "$before" ] || fail "settings changed by a killed save: $(cat "$settings")"
      killed=$n
      break
    fi
  done
  [ -n "$killed" ] || fail "no rename onto the settings file among the first five"
else
  echo "strace cannot trace here: the save killed at its rename is not tried"
fi

echo "screenshots in $out"
