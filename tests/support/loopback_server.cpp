#include "support/loopback_server.h"

// Debian's libcpp-httplib is compiled with these; the header must see the same.
#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#ifndef CPPHTTPLIB_ZLIB_SUPPORT
#define CPPHTTPLIB_ZLIB_SUPPORT
#endif
#ifndef CPPHTTPLIB_BROTLI_SUPPORT
#define CPPHTTPLIB_BROTLI_SUPPORT
#endif
#include <httplib.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <QTemporaryDir>

#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace ovl::test {

// Scans the headers in received order and returns the first match, so an absent header and an
// empty value look alike; hasHeader tells them apart.
QByteArray LoggedRequest::header(const QByteArray &name) const
{
    for (const auto &[n, v] : headers)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

bool LoggedRequest::hasHeader(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Carries no body, and the content type keeps its default.
ScriptedResponse ScriptedResponse::redirect(int status, const QByteArray &location)
{
    ScriptedResponse r;
    r.status = status;
    r.headers.push_back({"Location", location});
    return r;
}

ScriptedResponse ScriptedResponse::text(const QByteArray &body, int status)
{
    ScriptedResponse r;
    r.status = status;
    r.contentType = "text/plain";
    r.body = body;
    return r;
}

namespace {

// A certificate authority and a server certificate signed by it, made in memory.
struct TestCertificates
{
    // Raw OpenSSL objects owned by this struct and released in the destructor.
    EVP_PKEY *caKey = nullptr;
    X509 *caCert = nullptr;
    EVP_PKEY *serverKey = nullptr;
    X509 *serverCert = nullptr;

    TestCertificates()
    {
        // Both keys are made before any certificate, so a failed generation throws before either
        // certificate exists.
        caKey = EVP_EC_gen("P-256");
        serverKey = EVP_EC_gen("P-256");
        if (!caKey || !serverKey)
            throw std::runtime_error("test key generation failed");
        // With no issuer, make uses the certificate's own subject as issuer name and signs with
        // the same key: a self-signed authority. Serials 1 and 2 keep the two certificates
        // distinct.
        caCert = make(caKey, caKey, nullptr, "Ovelmark Test CA", 1, true);
        // The server certificate takes the authority's subject as its issuer name and is signed
        // with the authority's key.
        serverCert = make(serverKey, caKey, caCert, "127.0.0.1", 2, false);
    }

    ~TestCertificates()
    {
        X509_free(serverCert);
        X509_free(caCert);
        EVP_PKEY_free(serverKey);
        EVP_PKEY_free(caKey);
    }

    // The context names the issuer, or the certificate itself when self-signed, so that values
    // such as "keyid" and "hash" can be computed from the right keys; an unparsable value throws.
    static void addExtension(X509 *cert, X509 *issuer, int nid, const char *value)
    {
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, issuer ? issuer : cert, cert, nullptr, nullptr, 0);
        X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
        if (!ext)
            throw std::runtime_error("test certificate extension failed");
        X509_add_ext(cert, ext, -1);
        X509_EXTENSION_free(ext);
    }

    static X509 *make(EVP_PKEY *key, EVP_PKEY *signKey, X509 *issuer, const char *commonName,
                      long serial, bool isCa)
    {
        X509 *cert = X509_new();
        // Version field 2 means X.509 v3, which extensions require, since the field counts from
        // zero.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
        // Valid from an hour ago to a day ahead, so a clock slightly behind still accepts the
        // certificate.
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600L * 24);
        X509_set_pubkey(cert, key);
        X509_NAME *name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char *>(commonName), -1, -1, 0);
        X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : name);
        if (isCa) {
            // A critical CA:TRUE and keyCertSign let a verifier accept this certificate as the
            // issuer of the server's.
            addExtension(cert, issuer, NID_basic_constraints, "critical,CA:TRUE");
            addExtension(cert, issuer, NID_key_usage, "critical,keyCertSign,cRLSign");
            addExtension(cert, issuer, NID_subject_key_identifier, "hash");
        } else {
            addExtension(cert, issuer, NID_basic_constraints, "CA:FALSE");
            addExtension(cert, issuer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
            addExtension(cert, issuer, NID_ext_key_usage, "serverAuth");
            addExtension(cert, issuer, NID_authority_key_identifier, "keyid");
        }
        if (!X509_sign(cert, signKey, EVP_sha256()))
            throw std::runtime_error("test certificate signing failed");
        return cert;
    }

    // Only the authority is written; a client that trusts this file accepts the server certificate
    // it signed.
    void writeCa(const QString &path) const
    {
        FILE *f = std::fopen(path.toLocal8Bit().constData(), "wb");
        if (!f || !PEM_write_X509(f, caCert))
            throw std::runtime_error("test CA file could not be written");
        std::fclose(f);
    }
};

// Both conversions pass an explicit length, so bytes after an embedded NUL are kept.
QByteArray toBytes(const std::string &s)
{
    return QByteArray(s.data(), qsizetype(s.size()));
}

std::string toStd(const QByteArray &b)
{
    return std::string(b.constData(), size_t(b.size()));
}

} // namespace

struct LoopbackServer::Impl
{
    // Declared before server, so it is destroyed after the server that was built from its
    // certificate and key.
    std::unique_ptr<TestCertificates> certificates;
    // Holds the CA file and removes it together with Impl.
    QTemporaryDir tempDir;
    QString caFile;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int port = 0;
    bool https = false;

    // Guards routes, fallback, log and stopping; mutable so the const readers can lock it.
    mutable std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::map<QByteArray, Handler> routes;
    Handler fallback;
    std::vector<LoggedRequest> log;

    // Waits, or returns false at once when the server stops.
    bool pause(std::chrono::milliseconds howLong)
    {
        std::unique_lock lock(mutex);
        return !wake.wait_for(lock, howLong, [this] { return stopping; });
    }

    // Runs on the library's worker threads, possibly several at once.
    void handle(const httplib::Request &req, httplib::Response &res)
    {
        LoggedRequest logged;
        logged.method = toBytes(req.method);
        logged.target = toBytes(req.target);
        logged.version = toBytes(req.version);
        // Splits at the first '?': "/a?b=1" gives path "/a" and query "b=1".
        const qsizetype q = logged.target.indexOf('?');
        logged.path = q < 0 ? logged.target : logged.target.left(q);
        logged.query = q < 0 ? QByteArray() : logged.target.mid(q + 1);
        for (const auto &[name, value] : req.headers)
            logged.headers.push_back({toBytes(name), toBytes(value)});
        logged.body = toBytes(req.body);
        logged.remotePort = req.remote_port;

        // The handler is copied under the lock and called after it is released. A handler that is
        // slow or that calls route() then cannot block other requests, and a route changed
        // meanwhile does not affect the handler in use.
        Handler handler;
        {
            std::lock_guard lock(mutex);
            log.push_back(logged);
            auto it = routes.find(logged.path);
            if (it != routes.end())
                handler = it->second;
            else
                handler = fallback;
        }
        const ScriptedResponse scripted = handler ? handler(logged) : ScriptedResponse::text("not found", 404);

        // The library would otherwise compress text answers for clients that accept it;
        // a scripted body must go out exactly as written. The request object belongs
        // to the server's connection loop, which made it non-const.
        const_cast<httplib::Request &>(req).headers.erase("Accept-Encoding");

        // A delay cut short by stop() gets a 503 instead of the scripted answer.
        if (scripted.delay.count() > 0 && !pause(scripted.delay)) {
            res.status = 503;
            return;
        }
        res.status = scripted.status;
        // The response headers are a multimap, so repeated names such as Set-Cookie are all sent.
        for (const auto &[name, value] : scripted.headers)
            res.headers.emplace(toStd(name), toStd(value));
        if (!scripted.contentType.isEmpty())
            res.set_header("Content-Type", toStd(scripted.contentType));
        // A cutAfter at or beyond the body's length has no effect, and the whole body is sent
        // normally.
        if (scripted.cutAfter >= 0 && scripted.cutAfter < scripted.body.size()) {
            const QByteArray body = scripted.body;
            const size_t cut = size_t(scripted.cutAfter);
            // Announces the full length but writes only up to the cut and then returns false. The
            // library then abandons the connection: a 10-byte body with cutAfter 4 announces 10
            // bytes and sends 4.
            res.set_content_provider(size_t(body.size()), toStd(scripted.contentType),
                                     [body, cut](size_t offset, size_t, httplib::DataSink &sink) {
                                         if (offset < cut)
                                             sink.write(body.constData() + offset, cut - offset);
                                         return false;   // the connection closes short of the length
                                     });
        } else if (scripted.dripBytes > 0 && !scripted.body.isEmpty()) {
            const QByteArray body = scripted.body;
            const qsizetype piece = scripted.dripBytes;
            const auto interval = scripted.dripInterval;
            res.set_content_provider(
                size_t(body.size()), toStd(scripted.contentType),
                [this, body, piece, interval](size_t offset, size_t length, httplib::DataSink &sink) {
                    // Each call writes at most one piece, and the library calls again at the next
                    // offset. A 100-byte body with dripBytes 4 takes 25 writes with a pause after
                    // each but the last.
                    const size_t n = std::min(size_t(piece), length);
                    if (!sink.write(body.constData() + offset, n))
                        return false;
                    // True ends the call normally after the last piece or after a full pause; a
                    // pause broken by stop() returns false and ends the transfer.
                    return offset + n >= size_t(body.size()) || pause(interval);
                });
        } else if (!scripted.body.isEmpty()) {
            res.body = toStd(scripted.body);
        }
    }
};

LoopbackServer::LoopbackServer(Scheme scheme) : d(std::make_unique<Impl>())
{
    if (scheme == Scheme::Https) {
        d->https = true;
        d->certificates = std::make_unique<TestCertificates>();
        d->caFile = d->tempDir.filePath(QStringLiteral("test-ca.pem"));
        d->certificates->writeCa(d->caFile);
        // The TLS server is built from the in-memory certificate and key rather than from files.
        d->server = std::make_unique<httplib::SSLServer>(d->certificates->serverCert,
                                                         d->certificates->serverKey);
    } else {
        d->server = std::make_unique<httplib::Server>();
    }
    // An invalid server, for example one whose TLS context could not be set up, is refused before
    // any route is registered.
    if (!d->server->is_valid())
        throw std::runtime_error("loopback server could not be set up");

    auto handler = [this](const httplib::Request &req, httplib::Response &res) { d->handle(req, res); };
    const std::string any = ".*";
    d->server->Get(any, handler);   // HEAD as well
    d->server->Post(any, handler);
    d->server->Put(any, handler);
    d->server->Patch(any, handler);
    d->server->Delete(any, handler);
    d->server->Options(any, handler);
    // Idle kept-alive connections are closed after one second.
    d->server->set_keep_alive_timeout(1);

    // The operating system picks a free port; zero or below means binding failed.
    d->port = d->server->bind_to_any_port("127.0.0.1");
    if (d->port <= 0)
        throw std::runtime_error("loopback server could not bind to 127.0.0.1");
    // The listen thread reaches the server through this->d, so the object must not move while it
    // runs; copying and assignment are deleted.
    d->thread = std::thread([this] { d->server->listen_after_bind(); });
    // stop() only ends a server that runs; wait until it does, so that a server
    // destroyed at once still shuts down.
    while (!d->server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LoopbackServer::~LoopbackServer()
{
    stop();
}

// The flag is set under the lock before notify_all, so a pause that checks it cannot miss the
// wake-up. Once the thread has been joined it is no longer joinable, so a second call after an
// explicit stop() skips the shutdown.
void LoopbackServer::stop()
{
    {
        std::lock_guard lock(d->mutex);
        d->stopping = true;
    }
    d->wake.notify_all();
    if (d->thread.joinable()) {
        d->server->stop();
        d->thread.join();
    }
}

void LoopbackServer::route(const QByteArray &path, const ScriptedResponse &response)
{
    // Wraps the fixed response in a handler that returns a copy of it for every request.
    route(path, Handler([response](const LoggedRequest &) { return response; }));
}

void LoopbackServer::route(const QByteArray &path, Handler handler)
{
    std::lock_guard lock(d->mutex);
    // Map assignment replaces any handler already set for this path.
    d->routes[path] = std::move(handler);
}

void LoopbackServer::fallback(Handler handler)
{
    std::lock_guard lock(d->mutex);
    d->fallback = std::move(handler);
}

int LoopbackServer::port() const { return d->port; }

QString LoopbackServer::origin() const
{
    return QStringLiteral("%1://127.0.0.1:%2").arg(d->https ? "https" : "http").arg(d->port);
}

QString LoopbackServer::url(const QString &path) const { return origin() + path; }
QString LoopbackServer::caFile() const { return d->caFile; }

// Returns a copy taken under the lock, so callers can read it while server threads keep appending.
std::vector<LoggedRequest> LoopbackServer::requests() const
{
    std::lock_guard lock(d->mutex);
    return d->log;
}

std::vector<LoggedRequest> LoopbackServer::requestsFor(const QByteArray &path) const
{
    std::lock_guard lock(d->mutex);
    std::vector<LoggedRequest> out;
    for (const LoggedRequest &r : d->log)
        if (r.path == path)
            out.push_back(r);
    return out;
}

int LoopbackServer::requestCount() const
{
    std::lock_guard lock(d->mutex);
    return int(d->log.size());
}

void LoopbackServer::clearLog()
{
    std::lock_guard lock(d->mutex);
    d->log.clear();
}

} // namespace ovl::test
