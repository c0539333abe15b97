#pragma once

#include "platform/Form.h"

class QLabel;

// The always-on-top floating sentence window. For now it only shows the product name.
class frmMarvolen : public Form
{
    Q_OBJECT

public:
    explicit frmMarvolen(QWidget *parent = nullptr);
    ~frmMarvolen() override;

protected:
    void Form_Load() override;

private:
    QLabel *m_lblTitle = nullptr;
};
