# The monthly totals of a statistics file as a user would count them with awk: the peer that
# `quellbrook-statistics --totals month` is timed against. One line a month in time order: the
# month (yyyy-mm), its days, total and average, tab-separated, as columns 1 and 4 to 6 of
# --totals month; and the number of lines without a day on standard error.
#
#   mawk -f bench/totals-by-month.awk FILE
#
# A line's figure is the record rule's, as in ../shared/bench/peers/sum.awk: what follows the first
# $ and the 20 characters after it (the first 20 characters where there is no $), without any other
# $, trimmed of spaces and control characters; a line with nothing left is not a day, and one whose
# figure is no number (with a full stop) is a day that earned nothing. A line's day is the date it
# starts with, dd.mm.yyyy or yyyy-mm-dd, taken as written: the usual line, not every line the
# program reads a day in.
{
    p = index($0, "$"); s = substr($0, p + 21); gsub(/\$/, "", s)
    sub(/^[\001- ]+/, "", s); sub(/[\001- ]+$/, "", s)
    if (s == "") next
    if (match($0, /^[0-9][0-9]?\.[0-9][0-9]?\.[0-9][0-9][0-9][0-9]/)) {
        split(substr($0, 1, RLENGTH), d, "."); m = sprintf("%s-%02d", d[3], d[2])
    } else if ($0 ~ /^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]/) {
        m = substr($0, 1, 7)
    } else {
        nodays++; next
    }
    days[m]++
    if (s ~ /^[-+]?([0-9]+[.]?[0-9]*|[.][0-9]*)([eE][-+]?[0-9]*)?$/) total[m] += s
}
END {
    for (m in days) printf "%s\t%d\t%.15g\t%.15g\n", m, days[m], total[m], total[m] / days[m] | "sort"
    close("sort")
    if (nodays) printf "%d lines have no day\n", nodays > "/dev/stderr"
}
