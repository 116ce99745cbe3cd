#!/usr/bin/env bash
# The includes run downward: a file under src/F/ includes project headers only from F itself
# and from the folders listed before F in README's "The code's layout"; and the process-wide
# board is included only where it is used.
set -euo pipefail
source_dir=$1
cd "$source_dir"
order=$(sed -n '/^## The code.s layout/,/^## /p' README.md | sed -n 's/^- `\([a-z]*\)\/`.*/\1/p')
[ -n "$order" ] || { echo "README lists no folders"; exit 1; }
above=""
faults=0
for folder in $order; do
  [ -d "src/$folder" ] || { echo "README lists src/$folder, which does not exist"; faults=1; }
  for file in src/"$folder"/*; do
    for used in $(sed -n 's/^#include "\([a-z_]*\)\/.*/\1/p' "$file" | sort -u); do
      case " $folder $above " in
      *" $used "*) ;;
      *) echo "$file includes $used/, which is not above $folder/"; faults=1 ;;
      esac
    done
  done
  above="$above $folder"
done
for dir in src/*/; do
  folder=$(basename "$dir")
  case " $above " in *" $folder "*) ;; *) echo "src/$folder/ is not in README's layout"; faults=1 ;; esac
done
# The process-wide board (M, N, sum, ChessBoard) and the names around it serve the decoder and
# print, the validators and the dialogue that sets it; the search, the counts and the runs take
# what they need as arguments.
shared="src/board/board.cpp src/rules/rules.cpp src/main/dialogue.cpp src/main/program.cpp"
for file in $(grep -rl '#include "board/chess_board.h"' src); do
  case " $shared " in
  *" $file "*) ;;
  *) echo "$file includes board/chess_board.h, the process-wide board"; faults=1 ;;
  esac
done
exit "$faults"
