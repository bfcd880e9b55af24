#!/bin/sh
# Runs the question bank checker on a bank with known faults and compares its
# report line by line: each check must fire, and only where it should.
set -u
here=$(dirname "$0")
if report=$(sh "$here/../tools/check_base_sql.sh" "$here/data/bank/faulty_bank.sql" 2>&1); then
    echo "the checker passed a faulty bank:"
    printf '%s\n' "$report"
    exit 1
fi
printf '%s\n' "$report" | diff -u "$here/data/bank/faulty_bank.expected" -
