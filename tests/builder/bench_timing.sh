# Sourced by the builder's timing scripts.
# median: the median of the numbers read, one a line.
median() { sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
# seconds COMMAND ...: the wall time the command takes, its output and input thrown away.
seconds() { local s e; s=$(date +%s.%N); "$@" >/dev/null 2>&1 </dev/null; e=$(date +%s.%N); awk "BEGIN {print $e - $s}"; }
