#!/usr/bin/env bash
# deploy/slurm-array.sh on a real one-node Slurm cluster, started here by hand (no systemd):
# munged as the munge user, slurmctld and slurmd in the foreground under a temporary directory,
# each stopped by its pid at the end. The array runs as README gives it; one task is cancelled
# once it has written and its index submitted again; the join is compared with a whole run byte
# for byte. An array numbered from 0 fails its task 0, and the join refuses.
#   tests/engines/slurm_test.sh SOURCE_DIR PLACEMENTS       (as root)
# Exit 77 (skipped) without Slurm and munge, unless CI is set.
set -euo pipefail
source_dir=$(realpath "$1")
export PLACEMENTS=$(realpath "$2")
for tool in slurmctld slurmd sbatch squeue scancel sinfo munged; do
  if ! command -v "$tool" >/dev/null && ! [[ -x /usr/sbin/$tool ]]; then
    [[ -n ${CI:-} ]] && { echo "$tool is missing" >&2; exit 1; }
    echo "Slurm or munge is not installed: skipped"
    exit 77
  fi
done
deploy=$source_dir/deploy
work=$(mktemp -d /tmp/slurm-test.XXXXXX)
chmod 755 "$work"
pids=()
stop() {
  # munged runs under runuser: stopped by its own pid, so that runuser ends with it.
  [[ -s $work/munge/munged.pid ]] && pids+=("$(<"$work/munge/munged.pid")")
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${pids[@]}"; do
    for _ in $(seq 100); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
    kill -9 "$pid" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap stop EXIT
SECONDS=0

# munge: its socket under /run/munge, its key from the package.
mkdir -p /run/munge "$work/munge"
chown munge:munge /run/munge "$work/munge"
runuser -u munge -- /usr/sbin/munged --foreground --pid-file="$work/munge/munged.pid" \
  --log-file="$work/munge/munged.log" --seed-file="$work/munge/munged.seed" \
  >"$work/munge/out.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  [[ -S /run/munge/munge.socket.2 ]] && break
  sleep 0.05
done

node=$(hostname -s)
read -r -a hardware <<<"$(slurmd -C | head -n 1)"
mkdir -p "$work/state" "$work/spool"
export SLURM_CONF=$work/slurm.conf
cat >"$SLURM_CONF" <<CONF
ClusterName=placements
SlurmctldHost=$node
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
MpiDefault=none
ReturnToService=2
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/slurmctld.log
SlurmdLogFile=$work/slurmd.log
JobCompType=jobcomp/none
AccountingStorageType=accounting_storage/none
NodeName=$node ${hardware[*]:1} State=UNKNOWN
PartitionName=debug Nodes=ALL Default=YES MaxTime=INFINITE State=UP
CONF
/usr/sbin/slurmctld -D -i -f "$SLURM_CONF" >"$work/slurmctld.out" 2>&1 &
pids+=($!)
/usr/sbin/slurmd -D -f "$SLURM_CONF" >"$work/slurmd.out" 2>&1 &
pids+=($!)
for _ in $(seq 200); do
  [[ $(sinfo -h -o %T 2>/dev/null) == idle ]] && break
  sleep 0.1
done
if [[ $(sinfo -h -o %T) != idle ]]; then
  tail -n 20 "$work"/*.out "$work"/*.log >&2 || true
  echo "the node did not come up" >&2
  exit 1
fi
echo "cluster up in $SECONDS s"

failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}
# Waits until none of job's tasks is pending or running.
wait_job() {
  for _ in $(seq 1200); do
    [[ -z $(squeue -h -j "$1" 2>/dev/null) ]] && return 0
    sleep 0.1
  done
  fail "job $1 did not end"
}

# Queens on 14 x 14 as 2 parts, about 75 MB each: long enough to cancel a part as it writes.
replies='1 14 1' parts=2
mkdir "$work/whole"
(cd "$work/whole" && printf '%s\n' "$replies" | "$PLACEMENTS" >/dev/null)
mkdir "$work/run" && cd "$work/run"
job=$(sbatch --parsable --array=1-$parts --time=10 "$deploy/slurm-array.sh" "$parts" "$replies")
for _ in $(seq 600); do
  [[ -s part-2/MyFile ]] && break
  sleep 0.02
done
scancel "${job}_2"
wait_job "$job"
cancelled=$(stat -c %s part-2/MyFile 2>/dev/null || echo 0)
if "$deploy/join" "$parts" "$replies" >/dev/null 2>&1; then
  echo "note: part 2 had ended before it was cancelled ($cancelled bytes)"
fi
again=$(sbatch --parsable --array=2 --time=10 "$deploy/slurm-array.sh" "$parts" "$replies")
wait_job "$again"
"$deploy/join" "$parts" "$replies" || fail "the join refused the parts"
cmp -s MyFile "$work/whole/MyFile" || fail "the joined parts are not the whole run"
echo "part 2 cancelled at $cancelled bytes, submitted again, joined: the whole run's bytes"
# The cancelled task's log is kept: the task submitted again appends to it.
grep -q CANCELLED part-2.log || fail "part-2.log lost the cancelled task's lines"

# An array numbered from 0: task 0 fails at once and makes nothing; the join refuses.
mkdir "$work/zero" && cd "$work/zero"
job=$(sbatch --parsable --array=0-1 --time=10 "$deploy/slurm-array.sh" "$parts" "$replies")
wait_job "$job"
[[ ! -e part-0 ]] || fail "task 0 made part-0/"
grep -q "task 0 is not a part of 1 to $parts" part-0.log || fail "task 0's log does not say why"
if "$deploy/join" "$parts" "$replies" 2>/dev/null; then
  fail "the join took an array numbered from 0"
fi
[[ ! -e MyFile ]] || fail "a refused join wrote MyFile"

echo "slurm: every case holds, in $SECONDS s with the cluster's start"
exit $((failures > 0))
