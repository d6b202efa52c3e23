# The built-in tour of scripts/run.sh plays through and leaves its screenshots.
source "$(dirname "$0")/lib.sh" "$@"
tour="$(dirname "$0")/../../app/tour.txt"
set +e
"$app" --headless --script "$tour" --trace "$work/tour.jsonl" --data-dir "$work/data" --shots "$work/out" 2>"$work/tour.err"
rc=$?
set -e
expect_rc 0 tour
well_formed tour
n=$(grep -c '"cmd":"screenshot"' "$work/tour.jsonl")
[ "$n" -ge 3 ] || fail "tour: $n screenshots"
for f in $(grep -o '"file":"[^"]*"' "$work/tour.jsonl" | cut -d'"' -f4); do is_png "$work/out/$f" 1024 768; done
has tour '"k":"sound"' '"op":"play"'
# The pictures match the golden cells: a changed drawing is a decision (make a new golden file with
# `shot_cells make $work/out/tour-*.png`), not an accident.
cells=$4
"$cells" check "$(dirname "$0")/golden/tour.cells" "$work/out" || fail "tour: the screenshots differ from golden/tour.cells"
echo ok
