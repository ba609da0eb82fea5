// velmora-fake-dictionaries: both fake dictionaries with the standard fixture words, for
// manual runs and benchmarks. Prints the two base URLs and the path of the test CA's PEM
// file, then serves until killed.

#include "fake_declension_service.h"
#include "fake_lemma_service.h"
#include "fixture_pages.h"
#include "test_pki.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <cstdio>

using namespace velmora::testing;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);

    const TestPki &pki = TestPki::instance();
    const QString ca_path = QDir::temp().filePath(
        QStringLiteral("velmora-fake-dictionaries-ca-%1.pem").arg(QCoreApplication::applicationPid()));
    QFile ca_file(ca_path);
    if (!ca_file.open(QIODevice::WriteOnly) || ca_file.write(pki.ca.toPem()) < 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(ca_path));
        return 1;
    }
    ca_file.close();

    FakeLemmaService lemma;
    FakeDeclensionService declension;
    load_standard_fixtures(lemma);
    load_standard_fixtures(declension);

    QTextStream out(stdout);
    out << "lemma service base: " << lemma.base().toString() << '\n'
        << "lemma service root: " << lemma.root().toString() << '\n'
        << "declension service base: " << declension.base().toString() << '\n'
        << "CA certificate: " << ca_path << '\n';
    out.flush();
    return app.exec();
}
