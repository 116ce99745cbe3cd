#!/usr/bin/env bash
# A Slurm job array: one task a part, each writing part-K/MyFile in the directory it is
# submitted from. Submit with the parts and the replies; join when every task has ended:
#   sbatch --array=1-64 deploy/slurm-array.sh 64 '1 22 1'
#   for k in $(seq 1 64); do cat part-$k/MyFile; done > MyFile
#SBATCH --job-name=placements
#SBATCH --cpus-per-task=2
#SBATCH --output=part-%a.log
set -euo pipefail
parts=$1 replies=$2
part=${SLURM_ARRAY_TASK_ID:?run as a Slurm array task}
mkdir -p "part-$part"
cd "part-$part"
echo "$replies" | placements --part "$part/$parts" >/dev/null
