#include <QTest>
class TestTimeAnnouncements : public QObject { Q_OBJECT };
QTEST_GUILESS_MAIN(TestTimeAnnouncements)
#include "tst_timeannouncements.moc"
