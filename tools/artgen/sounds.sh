#!/bin/sh
# Synthesizes every sound effect with sox (pure tones and envelopes, no noise, no dither, so the
# output is the same on every run) and encodes it to MP3 with lame. Writes into the folder $1.
set -eu
out=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out"

calc() { awk "BEGIN { print $1 }"; }

# tone FILE SECONDS SYNTH-ARGS... : one mono 44.1 kHz 16-bit clip with a short attack and a fade-out
tone() {
  f=$1; d=$2; shift 2
  sox -D -n -r 44100 -b 16 -c 1 "$tmp/$f.wav" synth "$d" "$@" fade q 0.004 "$d" "$(calc "$d * 0.8")"
}
# bell FILE SECONDS HZ : a sine with a quieter octave and fifth above, decaying
bell() {
  f=$1; d=$2; hz=$3
  sox -D -n -r 44100 -b 16 -c 3 "$tmp/$f.3.wav" synth "$d" sine "$hz" sine "$(calc "$hz * 2")" \
      sine "$(calc "$hz * 3")"
  sox -D "$tmp/$f.3.wav" -c 1 "$tmp/$f.wav" remix 1v0.62,2v0.25,3v0.08 fade q 0.003 "$d" "$(calc "$d * 0.92")"
}
join() { # OUT IN... : clips one after another
  o=$1; shift
  files=""
  for i in "$@"; do files="$files $tmp/$i.wav"; done
  # shellcheck disable=SC2086
  sox -D $files "$tmp/$o.wav"
}
mp3() { # NAME : normalise to -3 dBFS and encode
  sox -D "$tmp/$1.wav" "$tmp/$1.n.wav" gain -n -3
  lame --quiet --noreplaygain -m m -b 96 "$tmp/$1.n.wav" "$out/$1.mp3"
}

tone Click 0.06 sine 1800 sine 900 && mp3 Click
tone PageTransition 0.32 sine 260:1400 && mp3 PageTransition
tone Popup_Appear 0.18 sine 520:1040 && mp3 Popup_Appear
tone Popup_Disappear 0.18 sine 1040:480 && mp3 Popup_Disappear
tone SideBar_Open 0.22 triangle 330:760 && mp3 SideBar_Open
tone SideBar_Close 0.22 triangle 760:330 && mp3 SideBar_Close
tone NewGuess 0.09 sine 660 && mp3 NewGuess
tone GuessTick 0.05 sine 1320 && mp3 GuessTick
tone w1 0.12 triangle 311
tone w2 0.2 triangle 233
join Guess_Wrong w1 w2 && mp3 Guess_Wrong

# Start: a quick rising C major arpeggio; complete: a short fanfare ending on a held chord.
bell s1 0.1 523.25; bell s2 0.1 659.25; bell s3 0.1 783.99; bell s4 0.25 1046.50
join StartPuzzle s1 s2 s3 s4 && mp3 StartPuzzle
bell c1 0.12 783.99; bell c2 0.12 1046.50; bell c3 0.12 1318.51
sox -D -n -r 44100 -b 16 -c 3 "$tmp/c4.3.wav" synth 0.55 sine 1046.50 sine 1318.51 sine 1567.98
sox -D "$tmp/c4.3.wav" -c 1 "$tmp/c4.wav" remix 1v0.34,2v0.33,3v0.33 fade q 0.003 0.55 0.5
join PuzzleComplete c1 c2 c3 c4 && mp3 PuzzleComplete

# Found words: nine bell notes of the C major pentatonic scale, each higher than the last.
n=1
for hz in 523.25 587.33 659.25 783.99 880.00 1046.50 1174.66 1318.51 1567.98; do
  bell "Guess_Correct_$n" 0.36 "$hz" && mp3 "Guess_Correct_$n"
  n=$((n + 1))
done
