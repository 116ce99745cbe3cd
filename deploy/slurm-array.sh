#!/usr/bin/env bash
# A Slurm job array: one task a part, each writing part-K/MyFile in the directory it is submitted
# from, which every node must see (shared storage). Submit with the parts and the replies, a
# time limit of your own and as many tasks as parts, numbered from 1; join when every task has
# ended:
#   sbatch --array=1-64 --time=2-00:00:00 deploy/slurm-array.sh 64 '1 22 1'
#   deploy/join 64 '1 22 1'
# A task that is requeued, restarted or submitted again continues its part's file
# (placements --resume), so a cancelled task is mended by submitting its index again:
#   sbatch --array=17 --time=... deploy/slurm-array.sh 64 '1 22 1'
# PLACEMENTS names the program (default: placements on the PATH); it is resolved to an absolute
# path before the task moves into its part's directory. Each task's log, part-K.log, is appended
# to, not replaced.
#SBATCH --job-name=placements
#SBATCH --cpus-per-task=2
#SBATCH --output=part-%a.log
#SBATCH --open-mode=append
set -euo pipefail
if (($# != 2)) || ! [[ $1 =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: sbatch --array=1-PARTS $0 PARTS 'REPLIES'" >&2
  exit 2
fi
parts=$1 replies=$2
part=${SLURM_ARRAY_TASK_ID:?run as a Slurm array task: sbatch --array=1-$parts}
if ! [[ $part =~ ^[0-9]+$ ]] || ((part < 1 || part > parts)); then
  echo "slurm-array: task $part is not a part of 1 to $parts; submit with --array=1-$parts" >&2
  exit 2
fi
placements=$(command -v "${PLACEMENTS:-placements}") || {
  echo "slurm-array: cannot find ${PLACEMENTS:-placements}; set PLACEMENTS" >&2
  exit 2
}
placements=$(realpath "$placements")
version=$("$placements" --version)
mkdir -p "part-$part"
cd "part-$part"
# A part begun by another build is not continued: its cuts may differ.
if [[ -s MyFile && -f version && $(<version) != "$version" ]]; then
  echo "slurm-array: part-$part/ was begun by another build ($(<version)); remove it first" >&2
  exit 1
fi
printf '%s\n' "$version" >version
printf '%s\n' "$replies" | "$placements" --resume --part "$part/$parts" >/dev/null
