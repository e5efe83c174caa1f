// The built-in ping servers: three groups and 105 servers, added when the list file
// is missing or holds no server, and when the user restores the default list.
#include "tools/ping/ping_server_object.h"

namespace ovl {
namespace {

// One row per server of the first group: the host suffix and the country name in both languages,
// turned into a URL and two descriptions by RestoreDefaultPingServerList.
struct CountryRow
{
    const char *tld;          // the host is "blogsearch.google." followed by this
    const char *german;       // country name in German; empty for the one without
    // English country name; it is empty on the same row as the German one, and that row gets the
    // description without a country.
    const char *english;
};

// By position 0 to 91. Rows marked commercial use the country's commercial
// second-level domain, the others its own top-level domain.
const CountryRow kCountries[] = {
    {"ae", "Vereinigte Arabische Emirate", "United Emirates"},
    {"com.ar", "Argentinien", "Argentina"},
    {"at", "\u00d6sterreich", "Austria"},
    {"com.au", "Australien", "Australia"},
    {"be", "Belgien", "Belgium"},
    {"com.co", "Kolumbien", "Columbia"},
    {"com.br", "Brasilien", "Brasil"},
    {"bg", "Bulgarien", "Bulgaria"},
    {"ca", "Kanada", "Canada"},
    {"ch", "Schweiz", "Swiss"},
    {"cl", "Chile", "Chile"},
    {"co.cr", "Costa Rica (kommerziell)", "Costa Rica (comercial)"},
    {"com", "", ""},
    {"com.do", "Dominikanische Republik", "Dominican Republic"},
    {"de", "Deutschland", "Germany"},
    {"es", "Spanien", "Spain"},
    {"fi", "Finnland", "Finland"},
    {"fr", "Frankreich", "France"},
    {"gr", "Griechenland", "Greece"},
    {"hr", "Kroatien", "Croatia"},
    {"co.hu", "Ungarn (kommerziell)", "Hungary (comercial)"},
    {"co.id", "Indonesien (kommerziell)", "Indonesia (comercial)"},
    {"ie", "Irland", "Ireland"},
    {"co.il", "Israel (kommerziell)", "Israel (comercial)"},
    {"in", "Indien", "India"},
    {"co.in", "Indien (kommerziell)", "India (comercial)"},
    {"it", "Italien", "Italia"},
    {"co.it", "Italien (kommerziell)", "Italia (comercial)"},
    {"jp", "Japan", "Japan"},
    {"co.jp", "Japan (kommerziell)", "Japan (comercial)"},
    {"lt", "Litauen", "Lithuania"},
    {"co.ma", "Marokko (kommerziell)", "Morocco (comercial)"},
    {"com.mx", "Mexiko (kommerziell)", "Mexico (comercial)"},
    {"com.my", "Malaysia (kommerziell)", "Malaysia (comercial)"},
    {"nl", "Niederlande", "Netherlands"},
    {"co.nz", "Neuseeland (kommerziell)", "New Zeeland (comercial)"},
    {"com.pe", "Peru", "Peru"},
    {"pl", "Polen", "Poland"},
    {"pt", "Portugal", "Portugal"},
    {"ro", "Rum\u00e4nien", "Romania"},
    {"ru", "Russland", "Russia"},
    {"com.sa", "Saudi Arabien", "Saudi Arabia"},
    {"se", "Schweden", "Sweden"},
    {"com.sg", "Singapur", "Singapore"},
    {"sk", "Slowakei", "Slovakia"},
    {"com.tw", "Taiwan", "Taiwan"},
    {"co.th", "Thailand (kommerziell)", "Thailand (comercial)"},
    {"com.tr", "T\u00fcrkei", "Turkey (comercial)"},
    {"com.ua", "Ukraine", "Ukraine"},
    {"co.uk", "Vereinigtes K\u00f6nigreich (kommerziell)", "United Kingdom (comercial)"},
    {"us", "Vereinigte Staaten", "United States"},
    {"com.uy", "Uruguay", "Uruguay"},
    {"co.ve", "Venezuela (kommerziell)", "Venezuela (comercial)"},
    {"com.vn", "Vietnam", "Vietnam (comercial)"},
    {"co.za", "S\u00fcdafrika (kommerziell)", "South Africa (comercial)"},
    {"lk", "Sri Lanka", "Sri Lanka"},
    {"ws", "Samoa", "Samoa"},
    {"vu", "Vanuatu", "Vanuatu"},
    {"vg", "Britische Jungferninseln", "British Virgin Islands"},
    {"tt", "Trinidad und Tobago", "Trinidad and Tobago"},
    {"to", "Tonga", "Tonga"},
    {"tm", "Turkmenistan", "Turkmenistan"},
    {"tl", "Osttimor", "East Timor"},
    {"tk", "Tokelau", "Tokelau"},
    {"st", "S\u00e3o Tom\u00e9 und Pr\u00edncipe", "S\u00e3o Tom\u00e9 and Pr\u00edncipe"},
    {"sn", "Senegal", "Senegal"},
    {"sm", "San Marino", "San Marino"},
    {"si", "Slowenien", "Slovenia"},
    {"sh", "St. Helena", "St. Helena"},
    {"sc", "Seychellen", "Seychelles"},
    {"rw", "Ruanda", "Rwanda"},
    {"pn", "Pitcairninseln", "Pitcairn Islands"},
    {"nu", "Niue", "Niue"},
    {"nr", "Nauru", "Nauru"},
    {"no", "Norwegen", "Norway"},
    {"mw", "Malawi", "Malawi"},
    {"mv", "Malediven", "Maldives"},
    {"mu", "Mauritius", "Mauritius"},
    {"ms", "Montserrat", "Montserrat"},
    {"mn", "Mongolei", "Mongolia"},
    {"md", "Moldawien", "Moldova"},
    {"lu", "Luxemburg", "Luxembourg"},
    {"li", "Liechtenstein", "Liechtenstein"},
    {"la", "Laos", "Laos"},
    {"kz", "Kasachstan", "Kazakhstan"},
    {"kg", "Kirgisistan", "Kyrgyzstan"},
    {"jo", "Jordanien", "Jordan"},
    {"je", "Jersey", "Jersey"},
    {"is", "Island", "Island"},
    {"im", "Isle of Man", "Isle of Man"},
    {"hu", "Ungarn", "Hungary"},
    {"ht", "Haiti", "Haiti"},
};
// Keeps the row count at 92, which with the 13 rows of kOthers gives the 105 servers; adding or
// removing a row fails the build until this count is changed.
static_assert(std::size(kCountries) == 92);

// A server of the second or third group, added with the same text as both its German and its
// English description.
struct OtherRow
{
    // Only the values 2 and 3 are read by RestoreDefaultPingServerList; a row with any other value
    // is never added.
    int group;          // 2 or 3
    const char *name;   // both descriptions
    const char *url;
};

// Positions 92 to 104.
const OtherRow kOthers[] = {
    {2, "Blo.gs", "http://ping.blo.gs/ping/"},
    {2, "Weblogs LexisNexis", "http://rpc.weblogs.com/RPC2"},
    {2, "Newsgator", "http://services.newsgator.com/ngws/xmlrpcping.aspx"},
    {2, "Twingly", "http://rpc.twingly.com"},
    {2, "Livedoor", "http://rpc.reader.livedoor.com/ping"},
    {2, "FC2", "http://ping.fc2.com/"},
    {2, "Goo", "http://blog.goo.ne.jp/XMLRPC"},
    {2, "Yandex RU", "http://ping.blogs.yandex.ru/RPC2"},
    {2, "PINGOO", "http://pingoo.jp/ping"},
    {2, "PubSub", "http://xping.pubsub.com/ping/"},
    {2, "With", "http://ping.with2.net/ping.php"},
    {2, "Kuruten JP", "http://ping.kuruten.jp/ping"},
    {3, "Ping-O-Matic", "http://rpc.pingomatic.com/"},
};
// Thirteen rows: twelve of group 2 and one of group 3.
static_assert(std::size(kOthers) == 13);

// Creates a group named in both languages and adds it to the global list under its German
// description, which serves as the key; returns the group's index.
int addGroup(const char *german, const char *english)
{
    auto *g = new TPingServerGroup;
    g->FGermanDesc = QString::fromUtf8(german);
    g->FEnglishDesc = QString::fromUtf8(english);
    // The index is read before Add because a rejected group is deleted right afterwards, and g
    // must not be read after that.
    const int index = g->FGroupIndex;
    bool added = false;
    PingServerObject->PingServerGroupList.Add(g->FGermanDesc, g, &added);
    // A list that already holds a group with this German description rejects the new one, so
    // restoring twice adds no second group; the list takes ownership only when the group is added.
    if (!added)
        delete g;   // the list keeps the group it has
    return index;
}

// Adds one server keyed by its German description; a duplicate key is rejected and the new object
// deleted, so restoring over an existing list keeps the servers already there and adds only the
// missing ones.
void addServer(const QString &url, const QString &german, const QString &english, int group)
{
    auto *s = new TPingServer;
    s->FURL = url;
    s->FGermanDesc = german;
    s->FEnglishDesc = english;
    s->FGroupIndex = group;
    bool added = false;
    PingServerObject->PingServerList.Add(s->FGermanDesc, s, &added);
    if (!added)
        delete s;
}

} // namespace

// Adds the three groups in order, each just before its servers, so each server is given the index
// of its group.
void TPingServerObject::RestoreDefaultPingServerList()
{
    const int google = addGroup("Google Blog Search", "Google Blog Search");
    for (const CountryRow &c : kCountries) {
        // The URL is the fixed host prefix, the row's suffix and a fixed path; for the row "co.uk"
        // the host ends in ".co.uk" and the path is "/ping/RPC2".
        const QString url = QStringLiteral("http://blogsearch.google.") + QLatin1String(c.tld) + QStringLiteral("/ping/RPC2");
        const QString german = QString::fromUtf8(c.german);
        const QString english = QString::fromUtf8(c.english);
        // Only the "com" row has empty names and gets a description with no country in both
        // languages; every other row gets the prefix, its country name and " Server", for example
        // "Deutschland" in German and "Germany" in English.
        if (german.isEmpty())
            addServer(url, QStringLiteral("Google Blogsearch Server"), QStringLiteral("Google Blogsearch Server"), google);
        else
            addServer(url, QStringLiteral("Google Blogsearch ") + german + QStringLiteral(" Server"),
                      QStringLiteral("Google Blogsearch ") + english + QStringLiteral(" Server"), google);
    }
    // The second group takes the rows of group 2 in table order, and kOthers is walked once for
    // each of the two groups; URLs are read as Latin-1 and names as UTF-8.
    const int other = addGroup("Andere Anbieter", "Other Provider");
    for (const OtherRow &o : kOthers)
        if (o.group == 2)
            addServer(QString::fromLatin1(o.url), QString::fromUtf8(o.name), QString::fromUtf8(o.name), other);
    // The third group takes the rows of group 3, which is only the last row of the table.
    const int forwarding = addGroup("Weiterleitende Anbieter", "Forwarding Provider");
    for (const OtherRow &o : kOthers)
        if (o.group == 3)
            addServer(QString::fromLatin1(o.url), QString::fromUtf8(o.name), QString::fromUtf8(o.name), forwarding);
}

} // namespace ovl
