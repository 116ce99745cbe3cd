// The threads a run may use.
#pragma once

// The threads the process may run on (its CPU affinity), at least 1.
int CoresToUse();

// The threads a run uses: asked (--threads), or where it is 0 as many as CoresToUse.
inline int ThreadsToUse(int asked) { return asked > 0 ? asked : CoresToUse(); }
