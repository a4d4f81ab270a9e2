#!/bin/sh
# An --on-change command for tarnelo-cli: posts the changed parcel as JSON to a web hook.
#
#   tarnelo-cli --state state.json --watch 15 --on-change examples/notify.sh numbers.txt
#
# tarnelo-cli hands the row over in the environment (TARNELO_NUMBER, TARNELO_LABEL,
# TARNELO_CARRIER, TARNELO_STATE, TARNELO_REMARK, TARNELO_RECORD, TARNELO_TIME,
# TARNELO_STALE). The JSON is made by python3 from those variables, so no text from the
# tracking service is ever part of a command line. TARNELO_WEBHOOK is the address to post
# to (default http://127.0.0.1:8080/). Needs python3 and curl.
#
# The body: {"number": ..., "label": ..., "carrier": ..., "state": ..., "remark": ...,
#            "record": ..., "time": ..., "stale": true|false}
set -eu

url="${TARNELO_WEBHOOK:-http://127.0.0.1:8080/}"

body=$(python3 -c '
import json, os
fields = ["number", "label", "carrier", "state", "remark", "record", "time"]
row = {name: os.environ.get("TARNELO_" + name.upper(), "") for name in fields}
row["stale"] = os.environ.get("TARNELO_STALE") == "1"
print(json.dumps(row))
')

# -sS: quiet unless it fails; --fail: an HTTP error makes a non-zero status, which
# tarnelo-cli reports with the number.
printf '%s\n' "$body" | curl -sS --fail --max-time 30 -o /dev/null \
    -H 'Content-Type: application/json' --data-binary @- "$url"
