# The moving average of a statistics file by a calendar window, as a user would compute it with awk
# to draw it with gnuplot (bench/moving-average.gp): the peer that
# `quellbrook-statistics --export OUT.png --average 30` is timed against.
#
#   mawk -v days=30 -f bench/moving-average.awk FILE > points.txt
#   gnuplot -e "in='points.txt'; out='average.png'; term='png'" bench/moving-average.gp
#
# One line a point (a line whose figure reads), in file order: its index from 0, its figure and the
# average of the lines whose day lies in the `days` days up to its day, over their number of lines,
# those whose figure is no number among them (NaN where the point has no day). The figure is the
# record rule's, as in bench/totals-by-month.awk; a line's day is the date it starts with,
# dd.mm.yyyy or yyyy-mm-dd. The window's sum slides by adding its new day and subtracting the one
# that leaves, in doubles, as a quick script would.

# Days from 1 January 1970 of a civil date.
function civil(y, m, d,    era, yoe, doy) {
    y -= (m <= 2)
    era = int((y >= 0 ? y : y - 399) / 400)
    yoe = y - era * 400
    doy = int((153 * (m + (m > 2 ? -3 : 9)) + 2) / 5) + d - 1
    return era * 146097 + yoe * 365 + int(yoe / 4) - int(yoe / 100) + doy - 719468
}
BEGIN { if (days == "") days = 30 }
{
    p = index($0, "$"); s = substr($0, p + 21); gsub(/\$/, "", s)
    sub(/^[\001- ]+/, "", s); sub(/[\001- ]+$/, "", s)
    if (s == "") next
    d = ""
    if (match($0, /^[0-9][0-9]?\.[0-9][0-9]?\.[0-9][0-9][0-9][0-9]/)) {
        split(substr($0, 1, RLENGTH), t, "."); d = civil(t[3] + 0, t[2] + 0, t[1] + 0)
    } else if ($0 ~ /^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]/) {
        d = civil(substr($0, 1, 4) + 0, substr($0, 6, 2) + 0, substr($0, 9, 2) + 0)
    }
    figure = s ~ /^[-+]?([0-9]+[.]?[0-9]*|[.][0-9]*)([eE][-+]?[0-9]*)?$/
    if (d != "") {
        lines[d]++
        if (figure) total[d] += s
        if (lo == "" || d < lo) lo = d
        if (hi == "" || d > hi) hi = d
    }
    if (figure) { n++; value[n] = s; day[n] = d }
}
END {
    for (d = lo; lo != "" && d <= hi; d++) {
        run += total[d]; count += lines[d]
        if (d - days >= lo) { run -= total[d - days]; count -= lines[d - days] }
        average[d] = count ? run / count : 0
    }
    for (i = 1; i <= n; i++)
        printf "%d %s %s\n", i - 1, value[i], day[i] == "" ? "NaN" : sprintf("%.15g", average[day[i]])
}
