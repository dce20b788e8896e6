// The one table of Tagpress messages. Codes 1-9 are the printer maker's own
// texts; 10 and above refuse input that would not fit its command.
#include "tagpress_errors.h"

#include <iterator>

namespace tagpress {
namespace {

struct Row {
    int code;
    const char* text;
};

constexpr Row kMessages[] = {
    {TAGPRESS_OK, "成功"},
    {TAGPRESS_E_NO_MEMORY, "内存分配失败！"},
    {TAGPRESS_E_PORT_OPEN, "端口打开失败！"},
    {TAGPRESS_E_WRITE, "初始化标签尺寸失败！"},
    {TAGPRESS_E_BARCODE_TOO_LONG, "条码不能超过32个字符失败！"},
    {TAGPRESS_E_FONT_OPEN, "字库文件打开失败！"},
    {TAGPRESS_E_GLYPH_HEADER, "发送打印汉字点阵指令失败！"},
    {TAGPRESS_E_FONT_SEEK, "偏移字库文件读取位置失败！"},
    {TAGPRESS_E_GLYPH_DATA, "发送汉字点阵失败！"},
    {TAGPRESS_E_GLYPH_END, "打印汉字点阵失败！"},
    {TAGPRESS_E_NOT_OPEN, "端口未打开！"},
    {TAGPRESS_E_BAD_ARGUMENT, "参数超出范围！"},
    {TAGPRESS_E_FORBIDDEN_TEXT, "数据含有打印机控制字符！"},
    {TAGPRESS_E_NOT_IN_FONT, "汉字不在字库范围内！"},
    {TAGPRESS_E_TOO_MANY_CHARS, "汉字不能超过10个！"},
};

}  // namespace

const char* messageText(int code) {
    for (const Row& row : kMessages)
        if (row.code == code) return row.text;
    return "未知错误！";
}

}  // namespace tagpress
