/*
 * Maps a locale name to its decimal separator from built-in tables, without Qt.
 * DecimalSeparatorOfLocaleName cuts the name into at most three tags and lowercases the language,
 * replacing an alias with its table code. It picks out a script by the list of script codes and
 * uppercases the tag after it as the territory, then tries Lookup from the most particular
 * combination down to the language alone. RegionalDecimalSeparator feeds it the first locale
 * variable that is set. Both binary searches need their tables sorted in byte order.
 */
#include "app/RegionalDecimal.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <utility>
#include <string>

namespace {

// Qt 6's CLDR data, reduced to what the separator needs: tests/app/RegionalDecimalTest.cpp checks it
// against QLocale for every language, script and territory Qt knows, and prints the rows to change
// when a newer Qt disagrees.

struct Separator {
    std::string_view name;  // "language", "language_Territory", "language_Script" or all three.
    // Every row holds either ',' or '.'.
    char decimal;
};

// The languages whose separator is not the full stop, then every name whose separator differs from
// what the lookup below would find without it. Sorted.
constexpr Separator Separators[] = {
    {"af", ','}, {"agq", ','}, {"ar_DZ", ','}, {"ar_LY", ','}, {"ar_MA", ','}, {"ar_TN", ','}, {"ast", ','},
    {"az", ','}, {"az_Arab", '.'}, {"az_Cyrl_IR", ','}, {"az_IR", '.'}, {"az_Latn_IR", ','}, {"bas", ','},
    {"be", ','}, {"bg", ','}, {"br", ','}, {"bs", ','}, {"ca", ','}, {"cs", ','}, {"da", ','}, {"de", ','},
    {"de_CH", '.'}, {"de_LI", '.'}, {"dsb", ','}, {"dua", ','}, {"dyo", ','}, {"el", ','}, {"en_AT", ','},
    {"en_BE", ','}, {"en_DE", ','}, {"en_DK", ','}, {"en_Dsrt_AT", '.'}, {"en_Dsrt_BE", '.'},
    {"en_Dsrt_DE", '.'}, {"en_Dsrt_DK", '.'}, {"en_Dsrt_FI", '.'}, {"en_Dsrt_NL", '.'}, {"en_Dsrt_SE", '.'},
    {"en_Dsrt_SI", '.'}, {"en_Dsrt_ZA", '.'}, {"en_FI", ','}, {"en_NL", ','}, {"en_SE", ','}, {"en_SI", ','},
    {"en_ZA", ','}, {"eo", ','}, {"es", ','}, {"es_419", '.'}, {"es_BR", '.'}, {"es_BZ", '.'}, {"es_CU", '.'},
    {"es_DO", '.'}, {"es_GT", '.'}, {"es_HN", '.'}, {"es_MX", '.'}, {"es_NI", '.'}, {"es_PA", '.'},
    {"es_PE", '.'}, {"es_PR", '.'}, {"es_SV", '.'}, {"es_US", '.'}, {"et", ','}, {"eu", ','}, {"ewo", ','},
    {"ff", ','}, {"ff_Adlm", '.'}, {"fi", ','}, {"fo", ','}, {"fr", ','}, {"fur", ','}, {"fy", ','},
    {"gl", ','}, {"hr", ','}, {"hsb", ','}, {"hu", ','}, {"hy", ','}, {"ia", ','}, {"id", ','}, {"is", ','},
    {"it", ','}, {"it_CH", '.'}, {"jgo", ','}, {"jv", ','}, {"ka", ','}, {"kab", ','}, {"kea", ','},
    {"kgp", ','}, {"kk", ','}, {"kkj", ','}, {"kl", ','}, {"km", ','}, {"ksf", ','}, {"ksh", ','}, {"ku", ','},
    {"ky", ','}, {"lb", ','}, {"ln", ','}, {"lo", ','}, {"lt", ','}, {"lu", ','}, {"lv", ','}, {"mgh", ','},
    {"mk", ','}, {"ms_Arab_BN", '.'}, {"ms_Arab_ID", '.'}, {"ms_BN", ','}, {"ms_ID", ','}, {"mua", ','},
    {"nb", ','}, {"nds", ','}, {"nl", ','}, {"nmg", ','}, {"nn", ','}, {"nnh", ','}, {"os", ','}, {"pl", ','},
    {"pt", ','}, {"qu_BO", ','}, {"rn", ','}, {"ro", ','}, {"ru", ','}, {"rw", ','}, {"sah", ','}, {"sc", ','},
    {"se", ','}, {"seh", ','}, {"sg", ','}, {"shi", ','}, {"sk", ','}, {"sl", ','}, {"smn", ','}, {"sq", ','},
    {"sr", ','}, {"su", ','}, {"sv", ','}, {"sw_CD", ','}, {"tg", ','}, {"tk", ','}, {"tr", ','}, {"tt", ','},
    {"tzm", ','}, {"uk", ','}, {"uz", ','}, {"uz_AF", '.'}, {"uz_Arab", '.'}, {"uz_Cyrl_AF", ','},
    {"uz_Latn_AF", ','}, {"vi", ','}, {"wae", ','}, {"wo", ','}, {"yav", ','}, {"yrl", ','}, {"zgh", ','},
};

// Older and three-letter codes that Qt takes for a language in the table above. Sorted.
constexpr std::pair<std::string_view, std::string_view> LanguageAliases[] = {
    {"afr", "af"}, {"alb", "sq"}, {"ara", "ar"}, {"arm", "hy"}, {"aze", "az"}, {"baq", "eu"}, {"bel", "be"},
    {"bos", "bs"}, {"bre", "br"}, {"bul", "bg"}, {"cat", "ca"}, {"ces", "cs"}, {"cze", "cs"}, {"dan", "da"},
    {"deu", "de"}, {"dut", "nl"}, {"ell", "el"}, {"eng", "en"}, {"epo", "eo"}, {"est", "et"}, {"eus", "eu"},
    {"fao", "fo"}, {"fin", "fi"}, {"fra", "fr"}, {"fre", "fr"}, {"fry", "fy"}, {"ful", "ff"}, {"geo", "ka"},
    {"ger", "de"}, {"glg", "gl"}, {"gre", "el"}, {"hrv", "hr"}, {"hun", "hu"}, {"hye", "hy"}, {"ice", "is"},
    {"in", "id"}, {"ina", "ia"}, {"ind", "id"}, {"isl", "is"}, {"ita", "it"}, {"jav", "jv"}, {"kal", "kl"},
    {"kat", "ka"}, {"kaz", "kk"}, {"khm", "km"}, {"kin", "rw"}, {"kir", "ky"}, {"kur", "ku"}, {"lao", "lo"},
    {"lav", "lv"}, {"lin", "ln"}, {"lit", "lt"}, {"ltz", "lb"}, {"lub", "lu"}, {"mac", "mk"}, {"may", "ms"},
    {"mkd", "mk"}, {"mo", "ro"}, {"msa", "ms"}, {"nld", "nl"}, {"nno", "nn"}, {"no", "nb"}, {"nob", "nb"},
    {"oss", "os"}, {"pol", "pl"}, {"por", "pt"}, {"que", "qu"}, {"ron", "ro"}, {"rum", "ro"}, {"run", "rn"},
    {"rus", "ru"}, {"sag", "sg"}, {"sh", "sr"}, {"slk", "sk"}, {"slo", "sk"}, {"slv", "sl"}, {"sme", "se"},
    {"spa", "es"}, {"sqi", "sq"}, {"srd", "sc"}, {"srp", "sr"}, {"sun", "su"}, {"swa", "sw"}, {"swe", "sv"},
    {"tat", "tt"}, {"tgk", "tg"}, {"tuk", "tk"}, {"tur", "tr"}, {"ukr", "uk"}, {"uzb", "uz"}, {"vie", "vi"},
    {"wol", "wo"},
};

// Every script code Qt knows, four letters each.
constexpr std::string_view ScriptCodes =
    "AdlmAghbAhomArabArmiArmnAvstBaliBamuBassBatkBengBhksBopoBrahBraiBugiBuhdCakmCansCariChamCherCoptCprt"
    "CyrlDevaDsrtDuplEgypElbaEthiGeorGlagGothGranGrekGujrGuruHanbHangHaniHanoHansHantHatrHebrHiraHluwHmng"
    "HungItalJamoJavaJpanKaliKanaKharKhmrKhojKndaKoreKthiLanaLaooLatnLepcLimbLinaLinbLisuLyciLydiMahjMand"
    "ManiMarcMendMercMeroMlymModiMongMrooMteiMultMymrNarbNbatNewaNkooOgamOlckOrkhOryaOsgeOsmaPalmPaucPerm"
    "PhagPhliPhlpPhnxPlrdPrtiRjngRunrSamrSarbSaurSgnwShawShrdSiddSindSinhSoraSundSyloSyrcTagbTakrTaleTalu"
    "TamlTangTavtTeluTfngTglgThaaThaiTibtTirhUgarVaiiWaraXpeoXsuxYiii";

// ASCII letters and digits only, whatever the process's locale; any other byte, such as one of a
// UTF-8 name, stops the cutting of tags.
bool IsTagCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// ASCII-only case changes, so the result never depends on the process's own locale.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// A linear scan of the four-letter slices, case-sensitive: "Latn" is a script, but "latn" is not
// and is then read as a territory.
bool IsScript(std::string_view tag)
{
    if (tag.size() != 4)
        return false;
    for (std::size_t at = 0; at < ScriptCodes.size(); at += 4) {
        if (ScriptCodes.substr(at, 4) == tag)
            return true;
    }
    return false;
}

// An exact match by binary search, comparing bytes: "de_AT" lands on "de_CH" and finds nothing,
// even though "de" is listed, and the caller then tries a shorter name.
std::optional<char> Lookup(const std::string& name)
{
    const auto found = std::lower_bound(std::begin(Separators), std::end(Separators), name,
                                        [](const Separator& row, const std::string& key) { return row.name < key; });
    if (found != std::end(Separators) && found->name == name)
        return found->decimal;
    return std::nullopt;
}

}  // namespace

char DecimalSeparatorOfLocaleName(std::string_view name)
{
    // The tags, cut where Qt cuts them; a tag that is empty or holds anything but letters and digits
    // ends the name.
    std::array<std::string_view, 3> tags;
    std::size_t count = 0;
    // At most three tags are kept: "de_CH.UTF-8" gives "de", "CH" and "UTF", and "UTF" is never
    // read, since the territory is only the tag after the language or the script.
    while (!name.empty() && count < tags.size()) {
        // find_first_of gives npos on the last tag, and min turns that into the name's length.
        const std::size_t end = std::min(name.find_first_of("_-.@"), name.size());
        const std::string_view tag = name.substr(0, end);
        if (tag.empty() || !std::all_of(tag.begin(), tag.end(), IsTagCharacter))
            break;
        tags[count++] = tag;
        // end + 1 skips the separator; the clamp lets the last tag empty the name instead of
        // running past it.
        name.remove_prefix(std::min(end + 1, name.size()));
    }
    // "C" (one letter), "POSIX" (five) and a name starting with a separator, such as "_de", all
    // end here with the full stop.
    if (count == 0 || tags[0].size() < 2 || tags[0].size() > 3)
        return '.';
    std::string language;
    for (const char c : tags[0])
        language += Lower(c);
    // Aliases are matched on the lowercased code, so "DEU" and "ger" both become "de"; a code with
    // no alias, such as "en", is kept as it is.
    const auto alias = std::lower_bound(std::begin(LanguageAliases), std::end(LanguageAliases), language,
                                        [](const auto& row, const std::string& key) { return row.first < key; });
    if (alias != std::end(LanguageAliases) && alias->first == language)
        language = alias->second;
    std::string script;
    std::string territory;
    std::size_t next = 1;
    if (next < count && IsScript(tags[next]))
        script = tags[next++];
    // The territory tag is uppercased without any check of its form; one that matches no row
    // simply falls through to the shorter lookups.
    if (next < count) {
        for (const char c : tags[next])
            territory += Upper(c);
    }
    // The most particular name first; a script that changes nothing in a language is passed over
    // for the territory.
    if (!script.empty() && !territory.empty()) {
        // Rows with both a script and a territory undo a territory's row: "az_Cyrl_IR" finds ','
        // here, where without that row "az_Cyrl" would find nothing and "az_IR" would give '.'.
        if (const std::optional<char> found = Lookup(language + '_' + script + '_' + territory))
            return *found;
    }
    if (!script.empty()) {
        if (const std::optional<char> found = Lookup(language + '_' + script))
            return *found;
    }
    if (!territory.empty()) {
        if (const std::optional<char> found = Lookup(language + '_' + territory))
            return *found;
    }
    // A language with no row of its own, such as "en" or "ja", has the full stop.
    return Lookup(language).value_or('.');
}

char RegionalDecimalSeparator()
{
    // LC_ALL wins over LC_NUMERIC, which wins over LANG; a variable set to an empty string counts
    // as unset.
    for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* const value = std::getenv(variable);
        if (value != nullptr && *value != '\0')
            return DecimalSeparatorOfLocaleName(value);
    }
    // With none of them set, the result is the same '.' as the name "C" gives.
    return '.';
}
