#!/bin/bash
# What a bulk CREATE OBJECTS WITH ID_D costs beside the same bulk without
# id_ds, in callgrind instructions of a whole mqlrun run, next to a database
# of TYPES object types of OBJECTS objects each (made beforehand, not
# counted). Any build's mqlrun serves, so that builds compare side by side.
#
#   bench/bulk_id_d_bench.sh MQLRUN [types [objects [bulk]]]     (default 10 4000 10000)
#
# Rows: the bulk without id_ds; with fresh id_ds above every stored one (an
# import into a database that has other objects); with id_ds interleaved
# with a stored type's (every other id_d of its stretch); and 2,000 single
# CREATE OBJECT statements WITH ID_D.
set -eu
mqlrun=$(realpath "$1")
types=${2:-10}
objects=${3:-4000}
bulk=${4:-10000}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"

# The stored objects: each type's id_ds are every other one of its own
# stretch, so that an interleaved bulk fits between them.
{
  t=0
  while [ "$t" -lt "$types" ]; do
    echo "CREATE OBJECT TYPE WITH SINGLE MONAD OBJECTS [t$t n : INTEGER;] GO"
    t=$((t + 1))
  done
} >schema.mql
awk -v types="$types" -v objects="$objects" 'BEGIN {
  for (t = 0; t < types && objects > 0; ++t) {
    print "CREATE OBJECTS WITH OBJECT TYPE [t" t "]"
    for (i = 0; i < objects; ++i) {
      id = 2 * (t * objects + i) + 1
      print "CREATE OBJECT FROM MONADS = { " (i + 1) " } WITH ID_D = " id " [n := " i ";]"
    }
    print "GO"
  }
}' >objects.mql
top=$((2 * types * objects))
# bulk(kind): none, fresh or interleaved id_ds.
bulk() {
  awk -v kind="$1" -v bulk="$bulk" -v top="$top" 'BEGIN {
    print "CREATE OBJECTS WITH OBJECT TYPE [t0]"
    for (i = 0; i < bulk; ++i) {
      id = ""
      if (kind == "fresh") id = " WITH ID_D = " (top + i + 1)
      if (kind == "interleaved") id = " WITH ID_D = " (2 * i + 2)
      print "CREATE OBJECT FROM MONADS = { " (i + 1) " }" id " [n := " i ";]"
    }
    print "GO"
  }'
}
bulk none >none.mql
bulk fresh >fresh.mql
bulk interleaved >interleaved.mql
awk -v top="$top" 'BEGIN {
  for (i = 0; i < 2000; ++i)
    print "CREATE OBJECT FROM MONADS = { " (i + 1) " } WITH ID_D = " (top + i + 1) " [t0 n := " i ";] GO"
}' >singles.mql

printf 'CREATE DATABASE base GO\n' | "$mqlrun" '' >/dev/null
"$mqlrun" base schema.mql objects.mql >/dev/null 2>&1

instructions() {
  cp base db
  valgrind --tool=callgrind --callgrind-out-file=cg.out "$mqlrun" db "$1" >/dev/null 2>cg.err ||
    { cat cg.err; exit 1; }
  sed -n 's/^summary: //p' cg.out
}
none=$(instructions none.mql)
echo "stored: $types types x $objects objects; bulk of $bulk entries"
echo "bulk without id_ds:          $none"
for kind in fresh interleaved; do
  n=$(instructions "$kind.mql")
  echo "bulk with $kind id_ds: $(printf '%*s' $((11 - ${#kind})) '')$n ($(echo "scale=3; $n / $none" | bc)x without)"
done
echo "2,000 single CREATE OBJECT:  $(instructions singles.mql)"
