#include "app/accessible_names.h"

#include <QWidget>

namespace velmora::app {

void set_accessible_names(QWidget *window)
{
    struct Name {
        const char16_t *object_name;
        const char16_t *accessible_name;
    };
    static constexpr Name names[] = {
        {u"entry", u"単語入力"},
        {u"homonym_frame", u"原型の選択"},
        {u"dictua_homonym_frame", u"同音異義語の選択"},
        {u"xsb", u"横スクロールバー"},
        {u"ysb", u"縦スクロールバー"},
    };
    for (const Name &name : names) {
        if (QWidget *widget = window->findChild<QWidget *>(QString::fromUtf16(name.object_name)))
            widget->setAccessibleName(QString::fromUtf16(name.accessible_name));
    }
}

}  // namespace velmora::app
