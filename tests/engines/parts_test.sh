#!/usr/bin/env bash
# The parts' engines on this machine: deploy/join against good and bad parts, deploy/parallel-local
# with a part that fails and a rerun that redoes it alone, deploy/parallel-ssh through a stand-in
# ssh whose transfer of one part fails. Every joined file is compared with a whole run's bytes.
#   tests/engines/parts_test.sh SOURCE_DIR PLACEMENTS
# Exit 77 (skipped) without GNU parallel, unless CI is set.
set -euo pipefail
source_dir=$(realpath "$1")
export PLACEMENTS=$(realpath "$2")
if ! command -v parallel >/dev/null; then
  [[ -n ${CI:-} ]] && { echo "GNU parallel is missing" >&2; exit 1; }
  echo "GNU parallel is not installed: skipped"
  exit 77
fi
deploy=$source_dir/deploy
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}
# expect STATUS TEXT COMMAND...: the command's exit status and a text in its output.
expect() {
  local want=$1 text=$2 status=0 output
  shift 2
  output=$("$@" 2>&1) || status=$?
  if [[ $status != "$want" ]] || [[ $output != *"$text"* ]]; then
    fail "$* ended with $status, not $want, or without '$text':"$'\n'"$output"
  fi
}

replies='2 6 2 5' parts=4 block=80
mkdir "$work/whole"
(cd "$work/whole" && printf '%s\n' "$replies" | "$PLACEMENTS" >/dev/null)
whole=$work/whole/MyFile

# Good parts written as the recipes write them, then each way a part can be bad.
good=$work/good
mkdir "$good"
for ((k = 1; k <= parts; ++k)); do
  mkdir "$good/part-$k"
  (cd "$good/part-$k" && "$PLACEMENTS" --version >version &&
    printf '%s\n' "$replies" | "$PLACEMENTS" --part "$k/$parts" >/dev/null)
done
case_dir() { rm -rf "$work/case" && cp -r "$good" "$work/case" && cd "$work/case"; }
case_dir
expect 0 "MyFile holds the $parts parts" "$deploy/join" "$parts" "$replies"
cmp -s MyFile "$whole" || fail "the joined good parts are not the whole run"

case_dir
rm -r part-3
expect 1 "part 3 is missing" "$deploy/join" "$parts" "$replies"
[[ ! -e MyFile ]] || fail "a join that refused wrote MyFile"

case_dir
echo "an earlier MyFile" >MyFile
head -c $((3 * block)) part-2/MyFile >short && mv short part-2/MyFile
expect 1 "part 2: MyFile stops short of the whole of part 2 of 4 after 3 boards" \
  "$deploy/join" "$parts" "$replies"
[[ $(<MyFile) == "an earlier MyFile" ]] || fail "a join that refused changed MyFile"

case_dir
head -c "$block" part-3/MyFile >>part-2/MyFile
expect 1 "part 2: MyFile is not this part's" "$deploy/join" "$parts" "$replies"

case_dir
(cd part-4 && printf '3 6 1\n' | "$PLACEMENTS" --part 4/4 >/dev/null)
expect 1 "part 4: MyFile is not this part's" "$deploy/join" "$parts" "$replies"

case_dir
echo "placements 0.9.0 (cuts 000000000000)" >part-1/version
expect 1 "part 1 was written by another build" "$deploy/join" "$parts" "$replies"

case_dir
mkdir part-5
expect 1 "part-5/ is there too" "$deploy/join" "$parts" "$replies"

# parallel-local: part 3 begins as another run's file, so its --resume refuses and the run
# fails (parallel stops the others); the rerun after mending it redoes what had not ended well.
mkdir "$work/local" && cd "$work/local"
mkdir part-3 && (cd part-3 && printf '3 6 1\n' | "$PLACEMENTS" >/dev/null)
expect 1 "part 3: MyFile is not this part's" "$deploy/parallel-local" "$parts" 2 $'2\n6\n2\n5'
rm part-3/MyFile
expect 0 "MyFile holds the $parts parts" "$deploy/parallel-local" "$parts" 2 $'2\n6\n2\n5'
cmp -s MyFile "$whole" || fail "parallel-local's file is not the whole run"
# The parts that had ended well were not run again: part 1 once in the job log, part 3 twice.
(($(grep -c 'cd part-1 ' parts.joblog) == 1 && $(grep -c 'cd part-3 ' parts.joblog) == 2)) ||
  fail "the rerun did not redo exactly what had not ended well"$'\n'"$(cat parts.joblog)"

# parallel-ssh through a stand-in ssh: a host is a directory; the transfer of part 2 fails the
# first time. An earlier run's file of another kind is left where part 2 comes back.
mkdir -p "$work/ssh/bin" && cd "$work/ssh"
cat >bin/ssh <<'STANDIN'
#!/usr/bin/env bash
host=$1
shift
mkdir -p "$HOSTS/$host" && cd "$HOSTS/$host" || exit 255
if [[ $* == *"part-2 "* && ! -e "$HOSTS/failed" ]]; then
  touch "$HOSTS/failed"
  sh -c "$*" >/dev/null
  exit 255
fi
exec sh -c "$*"
STANDIN
chmod +x bin/ssh
export HOSTS=$work/ssh/hosts
mkdir part-2 && (cd part-2 && printf '3 6 1\n' | "$PLACEMENTS" >/dev/null)
expect 1 "part 2: MyFile is not this part's" env SSH="$work/ssh/bin/ssh" \
  LOCAL_PLACEMENTS="$PLACEMENTS" "$deploy/parallel-ssh" 2/a,b "$parts" "$replies"
[[ ! -e MyFile ]] || fail "parallel-ssh joined with a part that did not come back"
expect 0 "MyFile holds the $parts parts" env SSH="$work/ssh/bin/ssh" \
  LOCAL_PLACEMENTS="$PLACEMENTS" "$deploy/parallel-ssh" 2/a,b "$parts" "$replies"
cmp -s MyFile "$whole" || fail "parallel-ssh's file is not the whole run"

# The Slurm script refuses a task outside 1..PARTS before it makes anything.
mkdir "$work/slurm" && cd "$work/slurm"
expect 2 "task 0 is not a part of 1 to 4" env SLURM_ARRAY_TASK_ID=0 "$deploy/slurm-array.sh" 4 "$replies"
[[ -z $(ls) ]] || fail "the Slurm script made something for task 0"

((failures == 0)) && echo "parts' engines: all cases hold"
exit $((failures > 0))
