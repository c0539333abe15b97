#pragma once

#include <QString>

// The usage tips of the tips window, one a line, every line ending in CR LF (the last one too).
inline QString tipsText()
{
    return QStringLiteral(
        "1、鼠标左键点击卡通人物会做不同的动作；鼠标右键点击卡通人物或者悬浮小窗口右边的图标会弹出菜单。\r\n"
        "2、点击悬浮小窗口左边框可以显示或不显示快捷工具栏。\r\n"
        "3、显示英汉小字典后，用鼠标可以直接在悬浮小窗口和整篇朗读窗口获取英文单词。\r\n"
        "4、如果听不到英文朗读，往往是因为TTS语音引擎没有安装好，重装TTS语音引擎即可，方法是在弹出的菜单中选择["
        "关于本软件]-[安装TTS引擎]。\r\n"
        "5、到主页上可以下载更多的卡通人物到指定的目录，然后在[系统设置/选择情景]中可以选择不同的卡通人物。\r\n"
        "6、鼠标左键点中悬浮小窗口不放，可以将它移动到屏幕的任意一个角落。\r\n"
        "7、在整篇朗读中可以使用查找和打印功能。\r\n"
        "8、转MP3功能如果不能正常使用，需要到主页去下载转MP3的驱动程序。\r\n");
}
