/*
 * Fills a fresh installation folder with demo data in a fixed order: the settings file, then
 * subjects and questions, then papers, then examinees with two exam arrangements. Each writer
 * opens its own connection through Open and wraps its inserts in a CTransaction that it commits at
 * the end. Any failure stops the chain and leaves a reason in *error. Bank supplies the questions,
 * and a question with a Painter gets a rendered image stored under its insert ID. Papers name
 * subjects, objects and difficulties, so Bank must hold enough questions of each kind. The two
 * paper names chosen in AddDemoContent tie the papers to the exams.
 */
#include "demo.h"

#include <QBuffer>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <vector>

#include "data/adoconn.h"
#include "data/data_source.h"
#include "data/picture_store.h"
#include "data/private_files.h"
#include "data/schema.h"
#include "data/settings_file.h"
#include "records/exam_rows.h"
#include "records/paper_rows.h"
#include "records/vocabulary.h"

namespace {

// The demo's hard questions use the composer's word, so its papers can ask
// for them.
const QString& kHard = kPaperHard;
// Object names. WriteSettings writes these four as the objects list, and questions and paper
// groups use them in their object field, so the same values must appear in all three places.
const QString kWorker = QStringLiteral("职工");
const QString kStudent = QStringLiteral("学生");
const QString kManager = QStringLiteral("管理人员");
const QString kNewcomer = QStringLiteral("新员工");

// Subject names. WriteBank inserts them into Subject, and each Question and paper row carries one
// of them as its subject.
const QString kSafety = QStringLiteral("安全生产");
const QString kIt = QStringLiteral("信息技术");
const QString kFire = QStringLiteral("消防知识");

using Painter = void (*)(QPainter&, const QSize&);

// One row of the demo bank. WriteBank writes the fields into the question table in the column
// order subject, type, stem, answer, difficulty, object.
struct Question {
    QString subject;
    QString type;
    QString object;
    QString difficulty;
    QString stem;
    QString answer;
    QStringList options;        // A … D; true/false questions have 正确 and 错误
    Painter picture = nullptr;  // none: no picture
};

// Uses a pixel size rather than a point size, so label text keeps the same size relative to the
// fixed-size QImage whatever the screen's DPI.
QFont LabelFont(int pixelSize, bool bold = false) {
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// The triangle's apex is 18 px below the top and its base 22 px above the bottom, 24 px in from
// each side. The exclamation bar spans 35% to 65% of the height and the dot sits at 74%. On the
// 360×240 image this puts the apex at (180, 18), the base at y 218, the bar at y 84–156 and the
// dot near y 178.
void DrawWarningSign(QPainter& p, const QSize& size) {
    const double w = size.width();
    const double h = size.height();
    QPainterPath triangle;
    triangle.moveTo(w / 2, 18);
    triangle.lineTo(w - 24, h - 22);
    triangle.lineTo(24, h - 22);
    triangle.closeSubpath();
    p.setPen(QPen(Qt::black, 12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(255, 204, 0));
    p.drawPath(triangle);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawRoundedRect(QRectF(w / 2 - 8, h * 0.35, 16, h * 0.30), 6, 6);
    p.drawEllipse(QPointF(w / 2, h * 0.74), 9, 9);
}

// The scale maps the largest value, 2100, to the plot height less 20 px of headroom. On the
// 420×280 image, bottom is 240 and the scale is 180/2100 ≈ 0.0857, so 2100 draws 180 px tall and
// 900 draws 77 px. Each slot is (420−56−24)/4 = 85 px wide, and each bar is 57 px wide, starting
// 14 px into its slot.
void DrawBarChart(QPainter& p, const QSize& size) {
    const int left = 56;
    const int bottom = size.height() - 40;
    const int top = 40;
    p.setFont(LabelFont(16, true));
    p.setPen(Qt::black);
    p.drawText(QRect(0, 6, size.width(), 26), Qt::AlignCenter,
               QStringLiteral("各季度用电量（千瓦时）"));
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(left, top, left, bottom);
    p.drawLine(left, bottom, size.width() - 16, bottom);
    // The question that uses this chart gives the third quarter (C) as the answer, so 2100 must
    // stay the highest value. The scale divisor must also match the maximum, or the tallest bar
    // runs into the title.
    const int values[4] = {1200, 1500, 2100, 900};
    const char* const quarters[4] = {"第一季度", "第二季度", "第三季度", "第四季度"};
    const double scale = (bottom - top - 20) / 2100.0;
    p.setFont(LabelFont(13));
    const int slot = (size.width() - left - 24) / 4;
    for (int i = 0; i < 4; ++i) {
        const int height = static_cast<int>(values[i] * scale);
        const QRect bar(left + 14 + i * slot, bottom - height, slot - 28, height);
        p.setPen(QPen(QColor(30, 80, 160), 1));
        p.setBrush(QColor(70, 130, 200));
        p.drawRect(bar);
        p.setPen(Qt::black);
        // The value label sits in an 18 px box ending 2 px above the bar's top. It is 10 px wider
        // on each side than the bar, so four-digit numbers fit.
        p.drawText(QRect(bar.left() - 10, bar.top() - 20, bar.width() + 20, 18), Qt::AlignCenter,
                   QString::number(values[i]));
        p.drawText(QRect(left + i * slot, bottom + 6, slot, 20), Qt::AlignCenter,
                   QString::fromUtf8(quarters[i]));
    }
    // Ticks run every 500 up to 2000, and each tick's y uses the same scale as the bars, so a bar
    // of 1500 ends level with the 1500 tick.
    for (int v = 0; v <= 2000; v += 500) {
        const int y = bottom - static_cast<int>(v * scale);
        p.drawLine(left - 5, y, left, y);
        p.drawText(QRect(2, y - 9, left - 10, 18), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(v));
    }
}

// The cross ends are at d = 16/√2 on each axis, which places them on the radius-16 circle. The
// label is 44 px above the centre, clear of the wire. The lamp leaves the brush white and the pen
// 2 px wide.
void DrawLamp(QPainter& p, const QPointF& centre, const QString& label) {
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(Qt::white);
    p.drawEllipse(centre, 16, 16);
    const double d = 16 / 1.4142;
    p.drawLine(centre + QPointF(-d, -d), centre + QPointF(d, d));
    p.drawLine(centre + QPointF(-d, d), centre + QPointF(d, -d));
    p.drawText(QRectF(centre.x() - 20, centre.y() - 44, 40, 20), Qt::AlignCenter, label);
}

// Draws one closed loop: the top wire carries the lamps at 33% and 67% of its width, the bottom
// wire carries a switch, and the left wire carries the battery. Each top-wire segment stops 16 px
// from a lamp centre, the lamp's radius, so the wire meets the circle without crossing it.
void DrawSeriesCircuit(QPainter& p, const QSize& size) {
    const double left = 50;
    const double right = size.width() - 50;
    const double top = 60;
    const double bottom = size.height() - 40;
    p.setFont(LabelFont(15));
    p.setPen(QPen(Qt::black, 2));
    // The wire loop, broken where the parts sit.
    const double lamp1 = left + (right - left) * 0.33;
    const double lamp2 = left + (right - left) * 0.67;
    p.drawLine(QPointF(left, top), QPointF(lamp1 - 16, top));
    p.drawLine(QPointF(lamp1 + 16, top), QPointF(lamp2 - 16, top));
    p.drawLine(QPointF(lamp2 + 16, top), QPointF(right, top));
    p.drawLine(QPointF(right, top), QPointF(right, bottom));
    const double middle = (left + right) / 2;
    // Switch on the bottom wire, closed.
    p.drawLine(QPointF(right, bottom), QPointF(middle + 30, bottom));
    p.drawEllipse(QPointF(middle + 30, bottom), 3, 3);
    p.drawEllipse(QPointF(middle - 10, bottom), 3, 3);
    p.drawLine(QPointF(middle - 10, bottom), QPointF(middle + 30, bottom - 4));
    p.drawText(QRectF(middle - 20, bottom + 6, 60, 20), Qt::AlignCenter, QStringLiteral("开关"));
    p.drawLine(QPointF(middle - 10, bottom), QPointF(left, bottom));
    // Battery on the left wire: a long and a short plate.
    const double cell = (top + bottom) / 2;
    p.drawLine(QPointF(left, top), QPointF(left, cell - 8));
    p.drawLine(QPointF(left, cell + 8), QPointF(left, bottom));
    p.setPen(QPen(Qt::black, 3));
    p.drawLine(QPointF(left - 18, cell - 8), QPointF(left + 18, cell - 8));
    p.drawLine(QPointF(left - 9, cell + 8), QPointF(left + 9, cell + 8));
    p.setPen(QPen(Qt::black, 2));
    p.drawText(QRectF(left + 22, cell - 12, 50, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("电源"));
    DrawLamp(p, QPointF(lamp1, top), QStringLiteral("L1"));
    DrawLamp(p, QPointF(lamp2, top), QStringLiteral("L2"));
}

// Every single- and multiple-choice question in Bank passes exactly four options through this.
QStringList Choices(const char* a, const char* b, const char* c, const char* d) {
    return {QString::fromUtf8(a), QString::fromUtf8(b), QString::fromUtf8(c), QString::fromUtf8(d)};
}

// The judge lambda writes answer "A" for the first entry and "B" for the second, so this order
// fixes what each letter means.
QStringList TrueFalse() {
    return {QStringLiteral("正确"), QStringLiteral("错误")};
}

// Builds a new vector on each call. Push order is insertion order, so it sets each question's
// number and ID. The papers draw on these counts: fire has exactly two easy worker multiple-choice
// questions, and each multi-subject section asks for two. Safety has seven easy worker
// single-choice questions against the five its paper asks for.
std::vector<Question> Bank() {
    std::vector<Question> q;
    auto single = [&q](const QString& subject, const QString& object, const QString& difficulty,
                       const char* stem, const char* answer, QStringList options,
                       Painter picture = nullptr) {
        q.push_back({subject, kSingleChoice, object, difficulty, QString::fromUtf8(stem),
                     QString::fromUtf8(answer), options, picture});
    };
    // A true answer becomes "A" and a false one "B", matching the order in TrueFalse. True/false
    // questions never carry a picture.
    auto judge = [&q](const QString& subject, const QString& object, const QString& difficulty,
                      const char* stem, bool right) {
        q.push_back({subject, kTrueFalse, object, difficulty, QString::fromUtf8(stem),
                     right ? QStringLiteral("A") : QStringLiteral("B"), TrueFalse(), nullptr});
    };
    // The answer is the correct letters in option order, for example "ACD".
    auto multi = [&q](const QString& subject, const QString& object, const QString& difficulty,
                      const char* stem, const char* answer, QStringList options) {
        q.push_back({subject, kMultipleChoice, object, difficulty, QString::fromUtf8(stem),
                     QString::fromUtf8(answer), options, nullptr});
    };

    // ---- 安全生产 ----
    single(kSafety, kWorker, kEasy, "我国安全生产工作的方针是“安全第一、预防为主、（　）”。", "A",
           Choices("综合治理", "群防群治", "专项整治", "以人为本"));
    single(kSafety, kWorker, kEasy, "发现火情时，应拨打的火警电话是（　）。", "B",
           Choices("110", "119", "120", "122"));
    single(kSafety, kWorker, kEasy, "需要医疗急救时，应拨打的电话是（　）。", "C",
           Choices("110", "119", "120", "114"));
    single(kSafety, kWorker, kEasy, "进入施工现场必须佩戴的个人防护用品是（　）。", "A",
           Choices("安全帽", "墨镜", "围巾", "耳机"));
    // The stem of a picture question refers to the drawing, so the painter passed here must show
    // what the stem and answer describe.
    single(kSafety, kWorker, kEasy, "图中所示的黄色三角形标志属于哪一类安全标志？", "B",
           Choices("禁止标志", "警告标志", "指令标志", "提示标志"), DrawWarningSign);
    single(kSafety, kWorker, kEasy, "安全色中，表示“禁止、停止”含义的颜色是（　）。", "A",
           Choices("红色", "黄色", "蓝色", "绿色"));
    single(kSafety, kWorker, kEasy, "图中电路里的两只灯泡 L1 和 L2 采用的是哪种连接方式？", "A",
           Choices("串联", "并联", "混联", "短路"), DrawSeriesCircuit);
    single(kSafety, kWorker, kMedium,
           "《中华人民共和国安全生产法》规定，生产经营单位的（　）对本单位的安全生产工作全面负责。",
           "A", Choices("主要负责人", "安全管理人员", "班组长", "工会主席"));
    single(kSafety, kWorker, kMedium, "安全色中，蓝色表示的含义是（　）。", "C",
           Choices("禁止", "警告", "指令、必须遵守的规定", "安全状态、通行"));
    single(kSafety, kWorker, kMedium, "从业人员发现直接危及人身安全的紧急情况时，有权（　）。", "B",
           Choices("继续作业", "停止作业或者在采取可能的应急措施后撤离作业场所", "等待领导批示",
                   "只向同事报告"));
    single(kSafety, kWorker, kHard, "生产安全事故中，造成3人以上10人以下死亡的事故属于（　）。",
           "C", Choices("特别重大事故", "重大事故", "较大事故", "一般事故"));
    single(kSafety, kNewcomer, kEasy,
           "新员工上岗前必须接受的厂级、车间级、班组级安全教育通常称为（　）。", "A",
           Choices("三级安全教育", "继续教育", "学历教育", "技能竞赛"));
    single(kSafety, kNewcomer, kEasy, "劳动者对管理人员违章指挥、强令冒险作业，（　）。", "B",
           Choices("必须执行", "有权拒绝执行", "先执行后报告", "只能口头提醒"));
    single(kSafety, kManager, kMedium, "未经安全生产教育和培训合格的从业人员，（　）。", "B",
           Choices("可以先上岗再培训", "不得上岗作业", "由师傅带领即可上岗", "可在非关键岗位作业"));
    single(kSafety, kManager, kMedium, "事故调查处理的“四不放过”原则不包括（　）。", "D",
           Choices("事故原因未查清不放过", "责任人员未处理不放过", "整改措施未落实不放过",
                   "经济损失未追回不放过"));
    judge(kSafety, kWorker, kEasy,
          "发现有人触电，应首先切断电源或用绝缘物使其脱离电源，再进行救护。", true);
    judge(kSafety, kWorker, kEasy, "灭火器压力表指针在绿色区域表示压力正常。", true);
    judge(kSafety, kWorker, kEasy, "工作场所的消防器材可以随意挪作他用。", false);
    judge(kSafety, kWorker, kEasy, "安全帽只要外观完好，就可以无限期使用。", false);
    judge(kSafety, kWorker, kEasy,
          "从业人员发现事故隐患，应当立即向现场安全管理人员或者本单位负责人报告。", true);
    judge(kSafety, kWorker, kEasy, "电气设备着火时，可以直接用水扑救。", false);
    judge(kSafety, kNewcomer, kEasy, "新员工只要有工作经验，就可以不参加岗前安全培训。", false);
    judge(kSafety, kWorker, kMedium, "有限空间作业应当坚持“先通风、再检测、后作业”的原则。", true);
    multi(kSafety, kWorker, kEasy, "下列属于个人劳动防护用品的有（　）。", "ABC",
          Choices("安全帽", "防护眼镜", "绝缘手套", "办公桌"));
    multi(kSafety, kWorker, kEasy, "火灾逃生时，正确的做法有（　）。", "ACD",
          Choices("用湿毛巾捂住口鼻", "乘坐电梯快速下楼", "沿疏散指示标志撤离", "低姿弯腰前进"));
    multi(kSafety, kWorker, kEasy, "下列颜色中，属于国家规定的安全色的有（　）。", "ABC",
          Choices("红色", "蓝色", "黄色", "紫色"));
    multi(kSafety, kWorker, kMedium, "从业人员在安全生产方面享有的权利包括（　）。", "ABC",
          Choices("知情权和建议权", "批评、检举、控告权", "拒绝违章指挥和强令冒险作业权",
                  "不服从管理权"));
    multi(kSafety, kWorker, kMedium, "造成触电事故的常见原因有（　）。", "ABD",
          Choices("电气设备绝缘损坏", "违章带电作业", "正确使用漏电保护器", "私拉乱接电线"));

    // ---- 信息技术 ----
    single(kIt, kWorker, kEasy, "计算机中存储数据的基本单位是（　）。", "B",
           Choices("位（bit）", "字节（Byte）", "字（Word）", "千字节（KB）"));
    single(kIt, kWorker, kEasy, "1 KB 等于（　）字节。", "B",
           Choices("1000", "1024", "512", "2048"));
    single(kIt, kWorker, kEasy, "下列设备中，属于输入设备的是（　）。", "C",
           Choices("显示器", "打印机", "键盘", "音箱"));
    single(kIt, kWorker, kEasy, "在 Windows 系统中，复制选中内容的快捷键是（　）。", "A",
           Choices("Ctrl+C", "Ctrl+V", "Ctrl+X", "Ctrl+Z"));
    single(kIt, kWorker, kEasy, "图中柱状图显示了某部门四个季度的用电量，用电量最高的是（　）。",
           "C", Choices("第一季度", "第二季度", "第三季度", "第四季度"), DrawBarChart);
    single(kIt, kWorker, kEasy, "下列密码中，安全性最高的是（　）。", "D",
           Choices("123456", "password", "19900101", "Kv7#m2Q!x9"));
    single(kIt, kStudent, kEasy, "CPU 的中文名称是（　）。", "A",
           Choices("中央处理器", "内存储器", "硬盘", "主板"));
    single(kIt, kStudent, kEasy, "网址开头的“https”表示（　）。", "A",
           Choices("加密传输的超文本传输协议", "文件传输协议", "电子邮件协议", "域名系统"));
    single(kIt, kWorker, kMedium, "IP 地址 192.168.1.1 属于（　）。", "B",
           Choices("公网地址", "私有地址", "组播地址", "回环地址"));
    single(kIt, kWorker, kHard, "HTTP 协议默认使用的端口号是（　）。", "C",
           Choices("21", "25", "80", "443"));
    judge(kIt, kWorker, kEasy, "收到陌生人发来的不明链接，应谨慎点击，防止遭遇网络诈骗。", true);
    judge(kIt, kWorker, kEasy, "计算机病毒只会通过 U 盘传播。", false);
    judge(kIt, kWorker, kEasy, "重要文件应当定期备份，以防数据丢失。", true);
    judge(kIt, kWorker, kEasy, "关闭计算机时直接拔掉电源插头，不会有任何影响。", false);
    judge(kIt, kStudent, kEasy, "计算机内存（RAM）中的数据在断电后会丢失。", true);
    judge(kIt, kWorker, kMedium, "安装了防火墙，就可以完全杜绝所有网络攻击。", false);
    multi(kIt, kWorker, kEasy, "下列属于操作系统的有（　）。", "ABC",
          Choices("Windows", "Linux", "macOS", "Excel"));
    multi(kIt, kWorker, kEasy, "下列属于计算机输出设备的有（　）。", "ABD",
          Choices("显示器", "打印机", "鼠标", "音箱"));
    multi(kIt, kWorker, kEasy, "保护个人信息安全的正确做法有（　）。", "ABD",
          Choices("不在公共电脑上保存密码", "定期更换重要账户的密码",
                  "连接免密码的公共无线网络办理网银业务", "不向任何人透露短信验证码"));
    multi(kIt, kManager, kHard, "信息安全的基本属性通常包括（　）。", "ABC",
          Choices("保密性", "完整性", "可用性", "娱乐性"));

    // ---- 消防知识 ----
    single(kFire, kWorker, kEasy, "燃烧必须同时具备的三个条件是可燃物、助燃物和（　）。", "A",
           Choices("着火源", "风", "水", "二氧化碳"));
    single(kFire, kWorker, kEasy, "扑救电器火灾，首先应当（　）。", "B",
           Choices("用水浇", "切断电源", "打开门窗", "用湿布覆盖"));
    single(kFire, kWorker, kEasy, "使用手提式干粉灭火器时，应对准火焰的（　）喷射。", "C",
           Choices("上部", "中部", "根部", "外围空气"));
    single(kFire, kWorker, kEasy, "每年的全国消防日是（　）。", "A",
           Choices("11月9日", "3月15日", "12月2日", "5月12日"));
    single(kFire, kWorker, kEasy, "炒菜时油锅起火，正确的做法是（　）。", "B",
           Choices("用水浇灭", "盖上锅盖并关闭火源", "用嘴吹灭", "端起油锅往外跑"));
    single(kFire, kWorker, kEasy, "高层建筑发生火灾时，不应当（　）。", "B",
           Choices("走疏散楼梯", "乘坐普通电梯逃生", "用湿毛巾捂住口鼻", "沿疏散指示标志撤离"));
    single(kFire, kWorker, kMedium, "二氧化碳灭火器不宜用于扑救（　）引起的火灾。", "C",
           Choices("精密仪器", "图书档案", "钾、钠等轻金属", "600伏以下的电气设备"));
    single(kFire, kWorker, kMedium, "公共场所的安全出口和疏散通道应当（　）。", "A",
           Choices("保持畅通", "堆放货物", "上锁防盗", "临时停放车辆"));
    judge(kFire, kWorker, kEasy,
          "任何人发现火灾都应当立即报警，任何单位和个人都应当无偿为报警提供便利。", true);
    judge(kFire, kWorker, kEasy, "室内着火时，应立即打开所有门窗通风。", false);
    judge(kFire, kWorker, kEasy, "身上着火时，应就地打滚或用厚重衣物压灭火苗，不要奔跑。", true);
    judge(kFire, kWorker, kEasy, "消火栓前可以堆放物品，只要火灾时能搬开即可。", false);
    judge(kFire, kNewcomer, kEasy, "发生火灾时，应当先抢救贵重物品，再考虑逃生。", false);
    judge(kFire, kNewcomer, kEasy, "灭火器应当放置在明显且便于取用的地点。", true);
    multi(kFire, kWorker, kEasy, "下列物品中，属于易燃易爆危险品的有（　）。", "ABC",
          Choices("汽油", "液化石油气", "烟花爆竹", "食盐"));
    multi(kFire, kWorker, kEasy, "常用的灭火方法有（　）。", "ABC",
          Choices("冷却法", "窒息法", "隔离法", "助燃法"));
    multi(kFire, kWorker, kMedium, "拨打火警电话时，应当讲清楚的内容有（　）。", "ABC",
          Choices("起火单位和详细地址", "燃烧物质和火势情况", "报警人姓名和电话",
                  "报警人的工作年限"));
    return q;
}

// A database of the installation being made: the file in its folder, or
// the server when the data source is one.
bool Open(CADOConn& conn, const QDir& dir, const QString& file) {
    return CurrentDataSource().IsServer() ? conn.Connect(file) : conn.Connect(dir.filePath(file));
}

// Always returns false, so a caller can return it directly. The message is the label, a colon,
// then the connection's last error.
bool Fail(QString* error, const QString& what, const CADOConn& conn) {
    *error = what + QStringLiteral(": ") + conn.LastError();
    return false;
}

// On a server the settings go to kSettingsPath, otherwise to kelvoconf.ini in the folder. The
// departments and jobs listed here must include every department/job pair given to the people in
// WritePeopleAndExams.
bool WriteSettings(const QDir& dir, QString* error) {
    // On a server the organisation and objects are shared through it.
    const QString path = CurrentDataSource().IsServer()
                             ? kSettingsPath
                             : dir.filePath(QStringLiteral("kelvoconf.ini"));
    const std::vector<DepartmentNode> organisation{
        {QStringLiteral("教务处"),
         {QStringLiteral("科员"), QStringLiteral("科长"), QStringLiteral("处长")}},
        {QStringLiteral("信息中心"),
         {QStringLiteral("工程师"), QStringLiteral("技术员"), QStringLiteral("主任")}},
        {QStringLiteral("后勤部"), {QStringLiteral("职员"), QStringLiteral("主管")}},
    };
    if (!WriteOrganisation(organisation, path)) {
        *error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    const std::array<QString, 4> objects{kWorker, kStudent, kManager, kNewcomer};
    // WriteObjects returns the objects as it wrote them. Anything other than the same four in the
    // same order counts as failure.
    if (WriteObjects(objects, path) != objects) {
        *error = QStringLiteral("cannot write the objects to %1").arg(path);
        return false;
    }
    return true;
}

// Subjects and then questions are numbered from NextPositionNumber onward. All writes, including
// the picture updates, happen inside one transaction. A picture goes to two places: a file in the
// picture folder and the shared store, both keyed by the question's insert ID.
bool WriteBank(const QDir& dir, QString* error) {
    CADOConn conn;
    if (!Open(conn, dir, kQuestionsDb)) {
        return Fail(error, QStringLiteral("questions.mdb"), conn);
    }
    CTransaction transaction(conn);
    int number = NextPositionNumber(conn, QStringLiteral("Subject"));
    for (const QString& subject : {kSafety, kIt, kFire}) {
        conn.Execute(QStringLiteral("insert into Subject (编号, 科目) values (?, ?)"),
                     {number++, subject});
    }
    number = NextPositionNumber(conn, QStringLiteral("question"));
    for (const Question& q : Bank()) {
        // The value order must follow the column list of the insert below. The first seven values
        // are fixed and the last four are the options A–D.
        QVariantList values{number++, q.subject, q.type, q.stem, q.answer, q.difficulty, q.object};
        for (int i = 0; i < 4; ++i) {
            // Options missing from the list become null QVariants, so true/false rows get null C
            // and D columns.
            values << (i < q.options.size() ? QVariant(q.options[i]) : QVariant());
        }
        const qint64 id = conn.Insert(
            QStringLiteral("insert into question (编号, 科目, 题型, 题干, 答案, 难度, 对象, A, B, "
                           "C, D) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            values);
        // Only a question that was inserted and has a painter gets a picture.
        if (id < 0 || !q.picture) {
            continue;
        }
        // A question's picture number is its own ID.
        QImage image(q.picture == DrawBarChart ? QSize(420, 280) : QSize(360, 240),
                     QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            // The painter's scope closes before the image is saved, so all drawing is finished by
            // the time the BMP is encoded.
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            q.picture(painter, image.size());
        }
        const QString file = dir.filePath(kPictureFolder + QStringLiteral("/%1.bmp").arg(id));
        // The image is encoded once into memory, so the file and the shared picture hold identical
        // bytes.
        QByteArray bmp;
        QBuffer buffer(&bmp);
        QSaveFile saved(file);
        // Each step runs only when the one before succeeded. QSaveFile's commit makes the file
        // appear whole or not at all, and MakePrivate then restricts its permissions.
        if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "BMP") ||
            !saved.open(QIODevice::WriteOnly) || saved.write(bmp) != bmp.size() ||
            !saved.commit() || !MakePrivate(file)) {
            *error = QStringLiteral("cannot write %1").arg(file);
            return false;
        }
        if (!StoreSharedPicture(conn, id, bmp)) {
            return Fail(error, QStringLiteral("pictures"), conn);
        }
        // The ID serves as both the picture number and the row key, which is why %1 appears twice.
        conn.Execute(QStringLiteral("update question set 图片=%1 where ID=%1").arg(id));
    }
    if (!transaction.Commit()) {
        return Fail(error, QStringLiteral("question bank"), conn);
    }
    return true;
}

// A paper group for one object: each pair gives a difficulty and a question count, and points is
// the score per question.
PaperGroup Group(const QString& object, std::vector<RulePair> pairs, double points) {
    return MakePaperGroup({RuleEntry{object, std::move(pairs)}}, points);
}

// Writes the single-subject paper as one row in kPaperTable. The multi-subject paper is one
// kSectionTable row per subject under the same name, followed by its summary row. Creation times
// are set back 3600, 1800 and 1700 seconds, so the summary is timed after its sections. Totals:
// the single paper scores 7×2 + 5×1 + 3×3 = 28, and each section scores 4×2 + 3×1 + 2×3 = 17, or
// 34 over two.
bool WritePapers(const QDir& dir, const QString& singleName, const QString& multiName,
                 const QDateTime& now, QString* error) {
    CADOConn conn;
    if (!Open(conn, dir, kQuestionsDb)) {
        return Fail(error, QStringLiteral("questions.mdb"), conn);
    }
    CTransaction transaction(conn);
    PaperRow single;
    single.name = singleName;
    single.mode = kModeSingleSubject;
    single.subject = kSafety;
    single.single = Group(kWorker, {{kMedium, 2}, {kEasy, 5}}, 2.0);
    single.judge = Group(kWorker, {{kEasy, 5}}, 1.0);
    single.multi = Group(kWorker, {{kMedium, 1}, {kEasy, 2}}, 3.0);
    single.createdAt = PaperTimeText(now.addSecs(-3600));
    AppendPaperRow(conn, kPaperTable, single);

    for (const QString& subject : {kIt, kFire}) {
        PaperRow section;
        section.name = multiName;
        section.mode = kModeMultiSubject;
        section.subject = subject;
        section.single = Group(kWorker, {{kEasy, 4}}, 2.0);
        section.judge = Group(kWorker, {{kEasy, 3}}, 1.0);
        section.multi = Group(kWorker, {{kEasy, 2}}, 3.0);
        section.createdAt = PaperTimeText(now.addSecs(-1800));
        AppendPaperRow(conn, kSectionTable, section);
    }
    AppendMultiSubjectSummary(conn, multiName, PaperTimeText(now.addSecs(-1700)));
    if (!transaction.Commit()) {
        return Fail(error, QStringLiteral("papers"), conn);
    }
    return true;
}

// Inserts twelve examinees and commits them before any exam is created, so each Participant
// carries the ID that Insert returned. Both arrangements then enrol the whole list.
bool WritePeopleAndExams(const QDir& dir, const QString& singleName, const QString& multiName,
                         const QDateTime& now, QString* error) {
    const struct {
        const char* name;
        const char* department;
        const char* job;
    } people[] = {
        {"王芳", "教务处", "科员"},     {"李强", "教务处", "科长"},
        {"张敏", "教务处", "处长"},     {"周杰", "教务处", "科员"},
        {"孙悦", "教务处", "科员"},     {"刘洋", "信息中心", "工程师"},
        {"吴婷", "信息中心", "工程师"}, {"陈静", "信息中心", "技术员"},
        {"杨帆", "信息中心", "主任"},   {"赵磊", "后勤部", "职员"},
        {"徐明", "后勤部", "职员"},     {"黄丽", "后勤部", "主管"},
    };
    CADOConn conn;
    if (!Open(conn, dir, kPersonnelDb)) {
        return Fail(error, QStringLiteral("personnel.mdb"), conn);
    }
    std::vector<Participant> participants;
    {
        CTransaction transaction(conn);
        int number = NextPositionNumber(conn, QStringLiteral("examinee"));
        for (const auto& person : people) {
            const Participant p{QString::fromUtf8(person.name),
                                QString::fromUtf8(person.department), QString::fromUtf8(person.job),
                                0};
            const qint64 eid = conn.Insert(
                QStringLiteral("insert into examinee (编号, 姓名, 部门, 职务) values (?, ?, ?, ?)"),
                {number++, p.name, p.department, p.job});
            participants.push_back({p.name, p.department, p.job, eid});
        }
        if (!transaction.Commit()) {
            return Fail(error, QStringLiteral("examinees"), conn);
        }
    }
    // Exam times carry minutes only; starting a few minutes back opens the
    // exam at once.
    const QDateTime start = now.addSecs(-5 * 60);
    // The open exam is named with the current year and runs for 30 days from start, at the same
    // time of day. It uses the single-subject paper.
    const ExamArrangement open{QStringLiteral("%1年安全生产知识测验").arg(now.date().year()),
                               singleName,
                               ExamTimeText(start.date(), start.time()),
                               ExamTimeText(start.date().addDays(30), start.time()),
                               QStringLiteral("30"),
                               QStringLiteral("18")};
    // The later exam opens a week after now at 9:00 and closes 30 days after that at 17:00. It
    // uses the multi-subject paper, so it is not yet open when the demo is made.
    const QDateTime later = now.addDays(7);
    const ExamArrangement future{QStringLiteral("综合知识考试"),
                                 multiName,
                                 ExamTimeText(later.date(), QTime(9, 0)),
                                 ExamTimeText(later.date().addDays(30), QTime(17, 0)),
                                 QStringLiteral("45"),
                                 QStringLiteral("20")};
    // Every participant is enrolled in both exams. A negative count from CreateExamRows counts as
    // failure, and the exam name becomes the label of the error.
    for (const ExamArrangement& exam : {open, future}) {
        if (CreateExamRows(conn, exam, participants) < 0) {
            return Fail(error, exam.examName, conn);
        }
    }
    return true;
}

}  // namespace

// A null error is redirected to a local string, so the writers can always assign through it. The
// order matters: the settings hold the departments and objects, the bank must exist before papers
// draw on it, and the papers must exist before the exams that name them. The examinee is filled
// only on success, with 王芳, the first person inserted, and her department and job.
bool AddDemoContent(const QString& dirPath, const QDateTime& now, DemoExaminee* examinee,
                    QString* error) {
    QString ignored;
    if (!error) {
        error = &ignored;
    }
    const QDir dir(dirPath);
    const QString singleName = QStringLiteral("安全生产知识测验卷");
    const QString multiName = QStringLiteral("综合知识试卷");
    if (!WriteSettings(dir, error) || !WriteBank(dir, error) ||
        !WritePapers(dir, singleName, multiName, now, error) ||
        !WritePeopleAndExams(dir, singleName, multiName, now, error)) {
        return false;
    }
    if (examinee) {
        *examinee = {QStringLiteral("王芳"), QStringLiteral("教务处"), QStringLiteral("科员")};
    }
    return true;
}
