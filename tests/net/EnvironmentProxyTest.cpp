// The proxy variables: which hosts no_proxy names, which variable an address takes and how
// its value reads, and a download that meets a proxy it cannot use.
#include "LoopbackServer.h"
#include "NetTestSupport.h"

#include "net/PictureDownload.h"
#include "net/EnvironmentProxy.h"

#include <QTemporaryDir>

#include <map>
#include <string>

#include <gtest/gtest.h>

namespace trouvel::net {
namespace {

using namespace test;

struct NoProxyCase {
    const char* name;
    const char* list;
    const char* host;
    int port;
    bool named;
};

class NoProxyList : public ::testing::TestWithParam<NoProxyCase> {};

TEST_P(NoProxyList, NamesTheHost)
{
    const NoProxyCase& c = GetParam();
    EXPECT_EQ(noProxyNames(c.list, QString::fromLatin1(c.host), c.port), c.named);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, NoProxyList,
    ::testing::Values(NoProxyCase{"Empty", "", "films.example", 80, false},
                      NoProxyCase{"Star", "*", "films.example", 80, true},
                      NoProxyCase{"SameHost", "films.example", "films.example", 80, true},
                      NoProxyCase{"HostBelow", "films.example", "img.films.example", 80, true},
                      NoProxyCase{"LeadingDot", ".films.example", "img.films.example", 80, true},
                      NoProxyCase{"LeadingDotSameHost", ".films.example", "films.example", 80, true},
                      NoProxyCase{"StarDot", "*.films.example", "img.films.example", 80, true},
                      NoProxyCase{"NotASuffixOfAName", "films.example", "autresfilms.example", 80, false},
                      NoProxyCase{"CaseAndTrailingDot", "Films.Example.", "img.films.example.", 80, true},
                      NoProxyCase{"SecondOfSpacedList", "intranet, films.example  other", "films.example", 80, true},
                      NoProxyCase{"PortMatches", "films.example:8080", "films.example", 8080, true},
                      NoProxyCase{"PortDiffers", "films.example:8080", "films.example", 80, false},
                      NoProxyCase{"Address", "127.0.0.1", "127.0.0.1", 80, true},
                      NoProxyCase{"AddressIsNoSuffix", "0.0.1", "127.0.0.1", 80, false},
                      NoProxyCase{"AddressNotAName", "127.0.0.1", "localhost", 80, false},
                      NoProxyCase{"Network", "10.0.0.0/8", "10.20.30.40", 80, true},
                      NoProxyCase{"OutsideNetwork", "10.0.0.0/8", "11.0.0.1", 80, false},
                      NoProxyCase{"NetworkNotAName", "10.0.0.0/8", "films.example", 80, false},
                      NoProxyCase{"Ipv6", "::1", "::1", 80, true},
                      NoProxyCase{"Ipv6BracketsAndPort", "[::1]:8080", "::1", 8080, true},
                      NoProxyCase{"Ipv6Network", "fd00::/8", "fd12::5", 443, true},
                      NoProxyCase{"DotAlone", ".", "films.example", 80, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct ChoiceCase {
    const char* name;
    std::map<std::string, QByteArray> variables;
    const char* address;
    QNetworkProxy::ProxyType type;
    const char* host;
    int port;
    bool unusable;
};

class ProxyChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ProxyChoice, FromTheVariables)
{
    const ChoiceCase& c = GetParam();
    const EnvironmentProxy choice = environmentProxyFor(QUrl(QString::fromLatin1(c.address)), [&](const char* name) {
        const auto found = c.variables.find(name);
        return found == c.variables.end() ? QByteArray() : found->second;
    });
    EXPECT_EQ(choice.proxy.type(), c.type);
    EXPECT_EQ(choice.proxy.hostName(), QString::fromLatin1(c.host));
    if (c.type != QNetworkProxy::NoProxy) {
        EXPECT_EQ(choice.proxy.port(), c.port);
    }
    EXPECT_EQ(!choice.unusable.isEmpty(), c.unusable) << choice.unusable.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Variables, ProxyChoice,
    ::testing::Values(
        ChoiceCase{"NoneSet", {}, "http://films.example/a.jpg", QNetworkProxy::NoProxy, "", 0, false},
        ChoiceCase{"HttpWithPort", {{"http_proxy", "http://proxy.lan:3128/"}}, "http://films.example/a.jpg", QNetworkProxy::HttpProxy, "proxy.lan", 3128, false},
        ChoiceCase{"NoSchemeIsHttp", {{"http_proxy", "proxy.lan:3128"}}, "http://films.example/a.jpg", QNetworkProxy::HttpProxy, "proxy.lan", 3128, false},
        ChoiceCase{"HttpDefaultPort", {{"HTTP_PROXY", "http://proxy.lan"}}, "http://films.example/a.jpg", QNetworkProxy::HttpProxy, "proxy.lan", 80, false},
        ChoiceCase{"LowerCaseFirst", {{"http_proxy", "http://lower:1"}, {"HTTP_PROXY", "http://upper:2"}}, "http://films.example/", QNetworkProxy::HttpProxy, "lower", 1, false},
        ChoiceCase{"HttpsOwnVariable", {{"http_proxy", "http://plain:1"}, {"https_proxy", "http://secure:2"}}, "https://films.example/", QNetworkProxy::HttpProxy, "secure", 2, false},
        ChoiceCase{"HttpsFallsBackToHttp", {{"http_proxy", "http://plain:1"}}, "https://films.example/", QNetworkProxy::HttpProxy, "plain", 1, false},
        ChoiceCase{"HttpIgnoresHttpsVariable", {{"https_proxy", "http://secure:2"}}, "http://films.example/", QNetworkProxy::NoProxy, "", 0, false},
        ChoiceCase{"Socks5", {{"http_proxy", "socks5://tunnel"}}, "http://films.example/", QNetworkProxy::Socks5Proxy, "tunnel", 1080, false},
        ChoiceCase{"NoProxyNamesHost", {{"http_proxy", "http://proxy.lan:3128"}, {"NO_PROXY", ".example"}}, "http://films.example/", QNetworkProxy::NoProxy, "", 0, false},
        ChoiceCase{"NoProxyByPortOfScheme", {{"https_proxy", "http://p:1"}, {"no_proxy", "films.example:443"}}, "https://films.example/", QNetworkProxy::NoProxy, "", 0, false},
        ChoiceCase{"HttpsProxyUnusable", {{"https_proxy", "https://proxy.lan:3128"}}, "https://films.example/", QNetworkProxy::NoProxy, "", 0, true},
        ChoiceCase{"NoHostUnusable", {{"http_proxy", "http://:3128"}}, "http://films.example/", QNetworkProxy::NoProxy, "", 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EnvironmentProxyFactory, CredentialsAreDecodedAndSocks5LooksNamesUpHere)
{
    qputenv("http_proxy", "http://jean%40maison:p%3Ass@proxy.lan:3128");
    qunsetenv("no_proxy");
    qunsetenv("NO_PROXY");
    EnvironmentProxyFactory factory;
    QList<QNetworkProxy> answer = factory.queryProxy(QNetworkProxyQuery(QUrl(QStringLiteral("http://films.example/"))));
    ASSERT_EQ(answer.size(), 1);
    EXPECT_EQ(answer.front().user(), QStringLiteral("jean@maison"));
    EXPECT_EQ(answer.front().password(), QStringLiteral("p:ss"));
    qputenv("http_proxy", "socks5://tunnel:9050");
    answer = factory.queryProxy(QNetworkProxyQuery(QUrl(QStringLiteral("http://films.example/"))));
    ASSERT_EQ(answer.size(), 1);
    EXPECT_FALSE(answer.front().capabilities() & QNetworkProxy::HostNameLookupCapability);
    qputenv("http_proxy", "socks5h://tunnel:9050");
    answer = factory.queryProxy(QNetworkProxyQuery(QUrl(QStringLiteral("http://films.example/"))));
    ASSERT_EQ(answer.size(), 1);
    EXPECT_TRUE(answer.front().capabilities() & QNetworkProxy::HostNameLookupCapability);
    qunsetenv("http_proxy");
}

// A proxy that cannot be used fails the picture, whether the address names it or a redirect
// reaches it, and never goes around it.
TEST(EnvironmentProxyDownload, UnusableProxyFailsInsteadOfGoingDirect)
{
    for (const char* name : {"https_proxy", "HTTPS_PROXY", "HTTP_PROXY", "NO_PROXY"})
        qunsetenv(name);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("image.jpg"));
    std::int16_t stop = 0;
    qputenv("http_proxy", "socks4://proxy.lan:1080");
    qputenv("no_proxy", "127.0.0.1");

    LoopbackServer direct({send(httpResponse("must not arrive")), closeStep()});
    const QString throughLocalhost = QStringLiteral("http://localhost:%1/real.jpg").arg(direct.port());
    EXPECT_EQ(DownloadToFile(throughLocalhost, target, stop),
              QStringLiteral("Le fichier specifié ne peut être telechargé (proxy inutilisable : http_proxy=socks4://proxy.lan:1080)"));

    LoopbackServer redirecting({send(httpResponse("", "302 Found", "Location: " + throughLocalhost.toUtf8() + "\r\n")), closeStep()});
    EXPECT_EQ(DownloadToFile(redirecting.url(QStringLiteral("/x.jpg")), target, stop),
              QStringLiteral("Le fichier specifié ne peut être telechargé (proxy inutilisable : http_proxy=socks4://proxy.lan:1080)"));
    EXPECT_EQ(direct.connections, 0);
    EXPECT_FALSE(QFile::exists(target));
    qunsetenv("http_proxy");
    qunsetenv("no_proxy");
}

} // namespace
} // namespace trouvel::net
