#!/usr/bin/env bash
# update-story.sh STORY.scenario...   or   update-story.sh --all
#
# Writes a story's expected output anew from what the headless window (build/players/
# calculator-script, built first where it is out of date) prints when the story is played on
# it, and shows the difference from the file it replaces, as `git diff --no-index` does. A
# story with a NAME.error file gets that file written anew from what the player says on
# standard error instead. The expected output is written as the tests read it: the
# configured download address as @DownloadAddress@, and a character written 1000 times or more
# in a row as "@repeat COUNT CHARACTER@"; a state that the old file already has keeps its line. --all does it for every story in tests/scenarios.
# Read the difference before committing it: the new output is only what the window does now.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1

usage() {
    echo "usage: bash scripts/update-story.sh STORY.scenario... | --all" >&2
    exit 2
}
[ $# -ge 1 ] || usage
stories=()
if [ "$1" = --all ]; then
    [ $# -eq 1 ] || usage
    stories=(tests/scenarios/*.scenario)
else
    for story in "$@"; do
        [[ $story == *.scenario && -f $story ]] || { echo "no story file: $story" >&2; usage; }
        stories+=("$story")
    done
fi

kBuild=build
kPlayer=$kBuild/players/calculator-script
if [ -f "$kBuild/build.ninja" ]; then
    cmake --build "$kBuild" --target calculator-script >/dev/null || exit 1
fi
[ -x "$kPlayer" ] || {
    echo "no $kPlayer: build it first (cmake --preset default && cmake --build --preset default)" >&2
    exit 1
}
address=$(sed -n 's/^DownloadAddress:[A-Z]*=//p' "$kBuild/CMakeCache.txt" 2>/dev/null)

# difference OLD NEW LABEL: the difference between the files, or that there is none.
difference() {
    if cmp -s "$1" "$2"; then
        echo "$3: unchanged"
        return
    fi
    git diff --no-index --no-prefix -- "$1" "$2" | sed "s|/\?${1#/}|$3|g; s|/\?${2#/}|$3|g"
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
changed=0
for story in "${stories[@]}"; do
    folder=$(dirname "$story")
    name=$(basename "$story" .scenario)
    "$kPlayer" <"$story" >"$work/output" 2>"$work/errors"
    status=$?
    if [ -f "$folder/$name.error" ]; then
        target=$folder/$name.error
        # The player names itself first; the expected message starts at the line number.
        sed -E 's/^[^:]+: line /line /' "$work/errors" >"$work/new"
        [ "$status" -ne 0 ] || echo "$story: the story ran without failing; $target expects a failure" >&2
    else
        target=$folder/$name.expected
        if [ "$status" -ne 0 ]; then
            echo "$story: the player failed (status $status):" >&2
            cat "$work/errors" >&2
            changed=1
            continue
        fi
        # A state that the old file already has, as the tests read it, keeps its old line.
        ADDRESS=$address OLD=$target perl -CSD -e '
            my $address = $ENV{ADDRESS};
            my @old;
            if (open(my $file, "<", $ENV{OLD})) { chomp(@old = <$file>); }
            sub expanded {
                my $line = shift;
                $line =~ s/\@DownloadAddress\@/$address/g;
                $line =~ s/\@repeat ([0-9]+) ([^\@]*)\@/$2 x $1/ge;
                return $line;
            }
            # A character written 1000 times or more in a row, as "@repeat COUNT CHARACTER@".
            sub compressed {
                my $line = shift;
                my ($text, $character, $count) = ("", "", 0);
                my $flush = sub {
                    $text .= $count >= 1000 && $character ne "\@"
                        ? "\@repeat $count $character\@" : $character x $count;
                };
                # Runs in pieces of at most 10000, joined here: a regular expression counts no
                # further.
                while ($line =~ /((.)\2{0,9999})/gs) {
                    if ($2 eq $character) {
                        $count += length $1;
                    } else {
                        $flush->();
                        ($character, $count) = ($2, length $1);
                    }
                }
                $flush->();
                return $text;
            }
            my $index = 0;
            while (my $line = <STDIN>) {
                chomp $line;
                my $old = $old[$index++];
                if (defined $old && expanded($old) eq $line) {
                    print "$old\n";
                    next;
                }
                $line =~ s/\Q$address\E/\@DownloadAddress\@/g if length $address;
                print compressed($line), "\n";
            }
        ' <"$work/output" >"$work/new"
    fi
    if [ -f "$target" ]; then cp "$target" "$work/old"; else : >"$work/old"; fi
    if ! cmp -s "$work/old" "$work/new"; then
        changed=1
        cp "$work/new" "$target"
    fi
    difference "$work/old" "$work/new" "$target"
done
[ "$changed" -eq 0 ] && echo "every story's expected output was already what the window prints"
exit 0
