#!/bin/sh
# scdoc-to-man.sh IN.scd OUT.1: the man page in roff, without the empty
# paragraph macros that scdoc writes around headings and indented blocks
# (which mandoc -Tlint reports).
set -eu
scdoc < "$1" > "$2.scdoc"
awk '
  { line[NR] = $0 }
  END {
    kept = ""
    for (i = 1; i <= NR; i++) {
      if (line[i] == ".P" && (kept ~ /^\.(SH|TH|P$)/ || line[i + 1] ~ /^\.(SH|RE|P$)/ || i == NR))
        continue
      print line[i]
      kept = line[i]
    }
  }' "$2.scdoc" > "$2.tmp"
rm "$2.scdoc"
mv "$2.tmp" "$2"
