#!/usr/bin/env bash
# Makes, on the host's side, the links that the Windows tests meet under Wine (which shows a
# symbolic link made there as the file or folder it names): in folder $1, real/mine.ini with
# an event, Tavrin.ini a link to it, and linked a link to the folder real.
set -eu
dir=$1
rm -rf "$dir"
mkdir -p "$dir/real"
printf '[Choice]\r\nEvent=0\r\n[Event0]\r\nName=Mine\r\nMonth=1\r\nDay=2\r\nYear=2003\r\nHour=4\r\nMin=5\r\nSec=6\r\nAmPm=am\r\nTZ=0\r\n' \
    > "$dir/real/mine.ini"
ln -s real/mine.ini "$dir/Tavrin.ini"
ln -s real "$dir/linked"
